#pragma once

#include <QStringList>

#include <functional>

// A list of lines that reports every change of its lines (a line added, inserted, removed or
// replaced, the list cleared or assigned) to one listener, after the change; the stand-in for a
// Windows string list with its change event. The listener may throw: the change has been made.
class StringList {
public:
    StringList() = default;
    explicit StringList(QStringList lines) : m_lines(std::move(lines)) {}
    StringList(const StringList&) = delete;
    StringList& operator=(const StringList&) = delete;
    virtual ~StringList() = default;

    void setOnChange(std::function<void()> onChange) { m_onChange = std::move(onChange); }

    int count() const { return int(m_lines.size()); }
    const QString& at(int index) const { return m_lines.at(index); }
    bool contains(const QString& line) const { return m_lines.contains(line); }
    const QStringList& lines() const { return m_lines; }

    void add(const QString& line);
    void insert(int index, const QString& line);
    void removeAt(int index);
    void replace(int index, const QString& line);
    // An empty list stays silent when cleared, as there is no change.
    void clear();
    void assign(const QStringList& lines);
    void assign(const StringList& other) { assign(other.lines()); }

private:
    void Changed();

    QStringList m_lines;
    std::function<void()> m_onChange;
};
