#include "shell/Links.h"

#include "core/ProductProfile.h"

#include <QDesktopServices>
#include <QUrlQuery>

namespace Links {

QUrl HomePageUrl() {
    return QUrl(QString::fromLatin1(ProductProfile::HomePage));
}

QUrl MorvessaPageUrl() {
    return QUrl(QString::fromLatin1(ProductProfile::MorvessaPage));
}

// Built part by part so that the address carries no stray blank and the subject's blanks are
// encoded as a mail link requires.
QUrl ContactMailUrl() {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(QString::fromLatin1(ProductProfile::SupportMail));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"),
                       QStringLiteral("Question for %1").arg(QLatin1String(ProductProfile::ProductTitle)));
    url.setQuery(query);
    return url;
}

// The desktop's answer is not looked at: a missing handler leaves nothing to tell the user.
void OpenHomePage() {
    QDesktopServices::openUrl(HomePageUrl());
}

void OpenMorvessaPage() {
    QDesktopServices::openUrl(MorvessaPageUrl());
}

void OpenContactMail() {
    QDesktopServices::openUrl(ContactMailUrl());
}

} // namespace Links
