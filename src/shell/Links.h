#pragma once

#include <QUrl>

// The maker's web pages and support mail, opened through the desktop's handler for each kind of
// address. Nothing is reported: without a registered program nothing visible happens.
namespace Links {
QUrl HomePageUrl();
QUrl MorvessaPageUrl();
// mailto: with the support address and the subject "Question for Zarnovel".
QUrl ContactMailUrl();

void OpenHomePage();
void OpenMorvessaPage();
void OpenContactMail();
} // namespace Links
