#pragma once

#include "settings/SettingsFile.h"

#include <QWidget>

// A page of the options dialog built from code. The dialog keeps its pages in a list and hands
// each the same calls: what it read when it shows, the record of its one write when it closes,
// the Default button, and the check that may refuse the close.
class OptionsPage : public QWidget {
public:
    using QWidget::QWidget;

    // The settings as the dialog shows them: the record it was started with and its file.
    virtual void Load(const TParams& params, const SettingsFile& settings) = 0;
    // Fills this page's part of the dialog's one write.
    virtual void Save(SettingsFile::Options& options) const = 0;
    // The Default button: the controls only, nothing is written before the close.
    virtual void Reset() = 0;
    // The control to focus when the page's content cannot be saved, `message` then says why;
    // null when it can.
    virtual QWidget* Malformed(QString* message) = 0;
};
