#pragma once

#include <QTreeWidget>

// A report-style list view: column captions in the header, one top-level row per item, the
// item's caption in column 0 and its sub-items in the columns after it. It is its own class so
// that a list view and a tree view (a plain QTreeWidget) are never taken for one another.
class ListView : public QTreeWidget {
    Q_OBJECT
public:
    explicit ListView(QWidget* parent = nullptr) : QTreeWidget(parent) { setRootIsDecorated(false); }
};
