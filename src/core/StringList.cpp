/*
 * Edits the held lines and then, through one shared step, runs the listener if one is set;
 * assign() and replace() do so even when the new content equals the old.
 */
#include "core/StringList.h"

void StringList::add(const QString& line) {
    m_lines.append(line);
    Changed();
}

void StringList::insert(int index, const QString& line) {
    m_lines.insert(index, line);
    Changed();
}

void StringList::removeAt(int index) {
    m_lines.removeAt(index);
    Changed();
}

void StringList::replace(int index, const QString& line) {
    m_lines[index] = line;
    Changed();
}

void StringList::clear() {
    if (m_lines.isEmpty())
        return;
    m_lines.clear();
    Changed();
}

void StringList::assign(const QStringList& lines) {
    m_lines = lines;
    Changed();
}

void StringList::Changed() {
    if (m_onChange)
        m_onChange();
}
