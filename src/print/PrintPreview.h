#pragma once

#include <QtPlugin>

class QTextDocument;
class QWidget;

// The print module's interface: the preview dialog, from which the user prints. It lives in a
// module so that the window does not link Qt's print support before the first Print.
class PrintPreview {
public:
    virtual ~PrintPreview() = default;
    // Shows `document` in a modal preview over `parent` and prints it from there.
    virtual void Show(QTextDocument& document, QWidget* parent) = 0;
};

#define PrintPreview_iid "example.zarnovel.PrintPreview/1"
Q_DECLARE_INTERFACE(PrintPreview, PrintPreview_iid)
