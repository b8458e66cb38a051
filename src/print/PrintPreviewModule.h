#pragma once

#include "print/PrintPreview.h"

#include <QObject>

// The print module's object, made when the window loads the module.
class PrintPreviewModule : public QObject, public PrintPreview {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID PrintPreview_iid)
    Q_INTERFACES(PrintPreview)
public:
    void Show(QTextDocument& document, QWidget* parent) override;
};
