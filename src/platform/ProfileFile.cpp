#include "platform/ProfileFile.h"

#include "platform/AppException.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <optional>

// Lengths are counted in UTF-16 code units, as the wide Windows profile functions count them;
// a cut never splits a surrogate pair. Lines are split on LF, and one CR before it belongs to
// the line end. A new file gets LF line ends, the native ones here (both kinds read alike); a
// file that has line ends keeps the kind of its first one.

namespace {

struct Line {
    qsizetype begin = 0;
    qsizetype contentEnd = 0; // before the line end
    qsizetype end = 0;        // after the line end
};

// Where a key lives: the first section of that name, and in it the first line of that key.
struct Location {
    std::optional<qsizetype> sectionLine;
    std::optional<qsizetype> keyLine;
    qsizetype lastEntryLine = -1; // the section head, or the last key line under it
};

QList<Line> SplitLines(const QByteArray& data) {
    QList<Line> lines;
    qsizetype begin = 0;
    const qsizetype bomLength = data.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    begin = bomLength;
    while (begin < data.size()) {
        const qsizetype lf = data.indexOf('\n', begin);
        const qsizetype end = lf < 0 ? data.size() : lf + 1;
        qsizetype contentEnd = lf < 0 ? data.size() : lf;
        if (lf >= 0 && contentEnd > begin && data[contentEnd - 1] == '\r')
            --contentEnd;
        lines.append({begin, contentEnd, end});
        begin = end;
    }
    return lines;
}

bool IsBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

QStringView TrimBlanks(QStringView text) {
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && IsBlank(text[first]))
        ++first;
    while (last > first && IsBlank(text[last - 1]))
        --last;
    return text.mid(first, last - first);
}

QString LineText(const QByteArray& data, const Line& line) {
    return QString::fromUtf8(data.constData() + line.begin, line.contentEnd - line.begin);
}

// The section name of a head line "[name]", or nothing.
std::optional<QString> SectionName(const QString& text) {
    const QStringView trimmed = TrimBlanks(text);
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(u']');
    if (close < 0)
        return std::nullopt;
    return TrimBlanks(trimmed.mid(1, close - 1)).toString();
}

// The key name of a line "key=value", or nothing (comments and other lines).
std::optional<QString> KeyName(const QString& text) {
    const qsizetype equals = text.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    const QStringView key = TrimBlanks(QStringView(text).left(equals));
    if (key.startsWith(u';'))
        return std::nullopt;
    return key.toString();
}

bool SameName(QStringView a, QStringView b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

Location Find(const QByteArray& data, const QList<Line>& lines, QStringView section, QStringView key) {
    Location where;
    for (qsizetype i = 0; i < lines.size() && !where.keyLine; ++i) {
        const QString text = LineText(data, lines[i]);
        if (const auto head = SectionName(text)) {
            if (where.sectionLine)
                break;
            if (SameName(*head, section)) {
                where.sectionLine = i;
                where.lastEntryLine = i;
            }
        } else if (where.sectionLine) {
            if (const auto name = KeyName(text)) {
                where.lastEntryLine = i;
                if (SameName(*name, key))
                    where.keyLine = i;
            }
        }
    }
    return where;
}

QString CleanValue(QStringView raw) {
    QStringView value = TrimBlanks(raw);
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') &&
        value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    if (value.size() > ProfileFile::MaxValueLength) {
        qsizetype cut = ProfileFile::MaxValueLength;
        if (value[cut - 1].isHighSurrogate())
            --cut;
        value = value.left(cut);
    }
    return value.toString();
}

QByteArray LineEnd(const QByteArray& data) {
    const qsizetype lf = data.indexOf('\n');
    return lf > 0 && data[lf - 1] == '\r' ? QByteArrayLiteral("\r\n") : QByteArrayLiteral("\n");
}

// Writable for this user, and not marked read-only: a file or folder without any write bit
// counts as read-only even for root, as the read-only attribute does for a Windows administrator.
bool MayWrite(const QFileInfo& info) {
    const auto anyWriteBit = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.isWritable() && (info.permissions() & anyWriteBit);
}

bool MayWriteFile(const QString& path) {
    const QFileInfo file(path);
    if (file.exists() && (!file.isFile() || !MayWrite(file)))
        return false;
    const QFileInfo folder(file.absolutePath());
    return folder.isDir() && MayWrite(folder);
}

// A line break inside a value would end its entry early and turn the rest into a stray line, or
// a stray key or section head, of the file: each CR LF, CR or LF is written as one blank.
QString OnOneLine(QString value) {
    return value.replace(QLatin1String("\r\n"), QLatin1String(" "))
        .replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

QByteArray WithValue(QByteArray data, const QString& section, const QString& key, const QString& value) {
    const QList<Line> lines = SplitLines(data);
    const Location where = Find(data, lines, TrimBlanks(section), TrimBlanks(key));
    const QByteArray eol = LineEnd(data);
    const QByteArray entry = TrimBlanks(key).toUtf8() + '=' + value.toUtf8();
    if (where.keyLine) {
        const Line& line = lines[*where.keyLine];
        const qsizetype valueStart = data.indexOf('=', line.begin) + 1;
        return data.replace(valueStart, line.contentEnd - valueStart, value.toUtf8());
    }
    if (where.sectionLine) {
        const Line& line = lines[where.lastEntryLine];
        const bool hasEnd = line.end > line.contentEnd;
        return data.insert(line.end, (hasEnd ? QByteArray() : eol) + entry + eol);
    }
    if (!data.isEmpty() && !data.endsWith('\n'))
        data += eol;
    return data + '[' + TrimBlanks(section).toUtf8() + ']' + eol + entry + eol;
}

} // namespace

ProfileFile::ProfileFile(QString path) : m_path(std::move(path)) {}

QString ProfileFile::ReadString(const QString& section, const QString& key,
                                const QString& defaultValue) const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    const QByteArray data = file.readAll();
    const QList<Line> lines = SplitLines(data);
    const Location where = Find(data, lines, TrimBlanks(section), TrimBlanks(key));
    if (!where.keyLine)
        return defaultValue;
    const QString text = LineText(data, lines[*where.keyLine]);
    return CleanValue(QStringView(text).mid(text.indexOf(u'=') + 1));
}

void ProfileFile::WriteString(const QString& section, const QString& key, const QString& value) const {
    const AppException failure(QStringLiteral("Unable to write to %1").arg(m_path));
    if (!MayWriteFile(m_path))
        throw failure;
    QByteArray data;
    QFile current(m_path);
    if (current.exists()) {
        if (!current.open(QIODevice::ReadOnly))
            throw failure;
        data = current.readAll();
        current.close();
    }
    QSaveFile target(m_path);
    if (!target.open(QIODevice::WriteOnly))
        throw failure;
    const QByteArray written = WithValue(std::move(data), section, key, OnOneLine(value));
    if (target.write(written) != written.size() || !target.commit())
        throw failure;
}
