#pragma once

#include <QWidget>

// A reusable panel that owns its own controls, as a Windows frame does: a frame standing on a
// form is one component of the form, and the controls inside it belong to the frame.
class Frame : public QWidget {
    Q_OBJECT
public:
    explicit Frame(QWidget* parent = nullptr) : QWidget(parent) {}
};
