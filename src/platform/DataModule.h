#pragma once

#include <QObject>

// A non-visual owner of components: what a Windows data module is. It owns the components that
// name it as their parent; the language components accept it as their owner.
class DataModule : public QObject {
    Q_OBJECT
public:
    explicit DataModule(QObject* parent = nullptr) : QObject(parent) {}
};
