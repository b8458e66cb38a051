#include "core/ProfileFile.h"

#include "core/AppException.h"
#include "core/FileWriting.h"
#include "core/UserText.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QStringEncoder>

#include <optional>

// Lengths are counted in UTF-16 code units, as the wide Windows profile functions count them;
// a cut never splits a surrogate pair. The editing works on the UTF-8 bytes of the file (a UTF-16
// file is turned into UTF-8 and back), so that bytes which are not valid text stay as they are.
// A new file gets LF line ends, the native ones here; a file that has line ends keeps the kind
// of its first one.

namespace {

const QByteArray Utf8Bom("\xEF\xBB\xBF");
const QByteArray Utf16LeBom("\xFF\xFE");
const QByteArray Utf16BeBom("\xFE\xFF");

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

// The file's text as UTF-8 bytes, and how to give it back in the file's own form.
struct Document {
    QByteArray data;
    std::optional<QStringConverter::Encoding> utf16;
    bool utf16Whole = true; // false when UTF-16 bytes do not survive the way through UTF-8
};

Document Decode(const QByteArray& bytes) {
    Document document;
    const bool littleEndian = bytes.startsWith(Utf16LeBom);
    if (!littleEndian && !bytes.startsWith(Utf16BeBom)) {
        document.data = bytes;
        return document;
    }
    document.utf16 = littleEndian ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
    QStringDecoder decoder(*document.utf16, QStringDecoder::Flag::Stateless);
    const QString text = decoder(bytes.mid(2));
    document.data = text.toUtf8();
    QStringEncoder encoder(*document.utf16);
    document.utf16Whole =
        !decoder.hasError() && QByteArray(encoder(QString::fromUtf8(document.data))) == bytes.mid(2);
    return document;
}

QByteArray Encode(const Document& document) {
    if (!document.utf16)
        return document.data;
    QStringEncoder encoder(*document.utf16);
    const bool littleEndian = *document.utf16 == QStringConverter::Utf16LE;
    return (littleEndian ? Utf16LeBom : Utf16BeBom) + QByteArray(encoder(QString::fromUtf8(document.data)));
}

bool IsLineEnd(char c) {
    return c == '\n' || c == '\r';
}

qsizetype LineEndLength(const QByteArray& data, qsizetype at) {
    if (data[at] == '\r' && at + 1 < data.size() && data[at + 1] == '\n')
        return 2;
    return 1;
}

QList<Line> SplitLines(const QByteArray& data) {
    QList<Line> lines;
    qsizetype begin = data.startsWith(Utf8Bom) ? Utf8Bom.size() : 0;
    while (begin < data.size()) {
        qsizetype contentEnd = begin;
        while (contentEnd < data.size() && !IsLineEnd(data[contentEnd]))
            ++contentEnd;
        const qsizetype end =
            contentEnd < data.size() ? contentEnd + LineEndLength(data, contentEnd) : contentEnd;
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

// The section name of a head line "[name]", or "[name" up to the line end, or nothing.
std::optional<QString> SectionName(const QString& text) {
    const QStringView trimmed = TrimBlanks(text);
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(u']');
    return TrimBlanks(trimmed.mid(1, close < 0 ? -1 : close - 1)).toString();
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

QString ValueOf(const QByteArray& data, const Line& keyLine) {
    const QString text = LineText(data, keyLine);
    return CleanValue(QStringView(text).mid(text.indexOf(u'=') + 1));
}

QByteArray LineEnd(const QByteArray& data) {
    for (qsizetype at = 0; at < data.size(); ++at)
        if (IsLineEnd(data[at]))
            return data.mid(at, LineEndLength(data, at));
    return QByteArrayLiteral("\n");
}

// A line break inside a value would end its entry early and turn the rest into a stray line, or
// a stray key or section head, of the file: each CR LF, CR or LF is written as one blank.
QString OnOneLine(QString value) {
    return value.replace(QLatin1String("\r\n"), QLatin1String(" "))
        .replace(QLatin1Char('\r'), QLatin1Char(' '))
        .replace(QLatin1Char('\n'), QLatin1Char(' '));
}

void SetValue(QByteArray& data, const ProfileFile::Entry& entry) {
    const QList<Line> lines = SplitLines(data);
    const Location where = Find(data, lines, TrimBlanks(entry.section), TrimBlanks(entry.key));
    const QByteArray eol = LineEnd(data);
    const QByteArray value = OnOneLine(entry.value).toUtf8();
    const QByteArray keyLine = TrimBlanks(entry.key).toUtf8() + '=' + value;
    if (where.keyLine) {
        const Line& line = lines[*where.keyLine];
        const qsizetype valueStart = data.indexOf('=', line.begin) + 1;
        data.replace(valueStart, line.contentEnd - valueStart, value);
    } else if (where.sectionLine) {
        const Line& line = lines[where.lastEntryLine];
        const bool hasEnd = line.end > line.contentEnd;
        data.insert(line.end, (hasEnd ? QByteArray() : eol) + keyLine + eol);
    } else {
        if (!data.isEmpty() && data != Utf8Bom && !IsLineEnd(data.back()))
            data += eol;
        data += '[' + TrimBlanks(entry.section).toUtf8() + ']' + eol + keyLine + eol;
    }
}

// See ProfileFile::MayWrite.
bool WriteAllowed(const QFileInfo& info) {
    const auto anyWriteBit = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    return info.isWritable() && (info.permissions() & anyWriteBit);
}

// The file that a chain of symbolic links ends in (the path itself when it is no link), or
// nothing for a chain that does not end.
std::optional<QString> LinkTarget(const QString& path) {
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hop = 0; hop < 40; ++hop) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            return current;
        current = info.symLinkTarget();
    }
    return std::nullopt;
}

// The file's bytes whole, or the reason why they cannot be read.
QString ReadWhole(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    bytes = file.readAll();
    if (file.error() != QFileDevice::NoError || bytes.size() != file.size())
        return file.errorString();
    return {};
}

} // namespace

ProfileFile::ProfileFile(QString path) : m_path(std::move(path)) {}

bool ProfileFile::MayWrite(const QString& path) {
    return WriteAllowed(QFileInfo(path));
}

// Each key line that a look-up finds, by its section's and key's names case-folded: the first
// section of a name and the first key of a name in it, as Find takes them.
struct ProfileFile::Snapshot::Text {
    QByteArray data;
    QList<Line> lines;
    QHash<QString, qsizetype> keyLines;

    static QString IndexKey(QStringView section, QStringView key) {
        return section.toString().toCaseFolded() + QLatin1Char('\n') + key.toString().toCaseFolded();
    }

    void Index() {
        QSet<QString> sections;
        std::optional<QString> section; // nothing while in a repeated section or before the first
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const QString text = LineText(data, lines[i]);
            if (const auto head = SectionName(text)) {
                const QString folded = head->toCaseFolded();
                section = sections.contains(folded) ? std::nullopt : std::optional<QString>(folded);
                sections.insert(folded);
            } else if (section) {
                if (const auto name = KeyName(text); name && !keyLines.contains(IndexKey(*section, *name)))
                    keyLines.insert(IndexKey(*section, *name), i);
            }
        }
    }
};

ProfileFile::Snapshot::Snapshot(const ProfileFile& file) {
    QFile read(file.path());
    if (!read.open(QIODevice::ReadOnly))
        return;
    auto text = std::make_shared<Text>();
    text->data = Decode(read.readAll()).data;
    text->lines = SplitLines(text->data);
    text->Index();
    m_text = std::move(text);
}

QString ProfileFile::Snapshot::ReadString(const QString& section, const QString& key,
                                          const QString& defaultValue) const {
    if (!m_text)
        return defaultValue;
    const auto line = m_text->keyLines.constFind(Text::IndexKey(TrimBlanks(section), TrimBlanks(key)));
    if (line == m_text->keyLines.constEnd())
        return defaultValue;
    return ValueOf(m_text->data, m_text->lines[*line]);
}

// One look-up: the file is searched up to the key, without an index.
QString ProfileFile::ReadString(const QString& section, const QString& key,
                                const QString& defaultValue) const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    const QByteArray data = Decode(file.readAll()).data;
    const QList<Line> lines = SplitLines(data);
    const Location where = Find(data, lines, TrimBlanks(section), TrimBlanks(key));
    if (!where.keyLine)
        return defaultValue;
    return ValueOf(data, lines[*where.keyLine]);
}

void ProfileFile::WriteString(const QString& section, const QString& key, const QString& value) const {
    WriteStrings({{section, key, value}});
}

// A symbolic link stays: the file that it points to is written.
void ProfileFile::WriteStrings(const QList<Entry>& entries) const {
    const auto failure = [this](const QString& reason) {
        return AppException(UserText::Get("strUnableToWrite").arg(m_path), reason);
    };
    const std::optional<QString> target = LinkTarget(m_path);
    if (!target)
        throw failure(QStringLiteral("its symbolic links lead round in a circle"));
    const QFileInfo info(*target);
    if (info.exists() && !info.isFile())
        throw failure(QStringLiteral("it is not a file"));
    if (info.exists() && !WriteAllowed(info))
        throw failure(QStringLiteral("the file is read-only"));
    QByteArray before;
    if (info.exists())
        if (const QString reason = ReadWhole(*target, before); !reason.isEmpty())
            throw failure(reason);
    Document document = Decode(before);
    if (!document.utf16Whole)
        throw failure(QStringLiteral("its UTF-16 text is damaged, so it cannot be rewritten without loss"));
    for (const Entry& entry : entries)
        SetValue(document.data, entry);
    const QFileInfo folder(info.absolutePath());
    QString reason;
    if (folder.isDir() && WriteAllowed(folder))
        reason = FileWriting::Replace(*target, Encode(document));
    else if (info.exists())
        reason = FileWriting::RewriteInPlace(*target, before, Encode(document));
    else
        reason = QStringLiteral("the folder %1 cannot be written").arg(folder.filePath());
    if (!reason.isEmpty())
        throw failure(reason);
}
