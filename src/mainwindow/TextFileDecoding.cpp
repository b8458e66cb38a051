/*
 * Turns the raw bytes of a text file into a string by trying encodings from the most certain to
 * the least. A byte-order mark is cut off and settles the matter, then the whole input is tested
 * as UTF-8, and one decoding error there sends it to iconv, or to Latin-1 when iconv has no such
 * converter.
 */
#include "mainwindow/TextFileDecoding.h"

#include <QStringDecoder>

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace {
// Older Arabic text files are mostly Windows-1256. A byte that the code page leaves undefined
// becomes U+FFFD rather than ending the text.
QString FromWindows1256(const QByteArray& bytes) {
    iconv_t converter = iconv_open("UTF-8", "WINDOWS-1256");
    if (converter == reinterpret_cast<iconv_t>(-1))
        return QString::fromLatin1(bytes);
    // Three bytes of UTF-8 are the most that one input byte can give, and U+FFFD takes three as
    // well, so 10 bytes get 33 and the output cannot run full.
    QByteArray out(bytes.size() * 3 + 3, Qt::Uninitialized);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* next = out.data();
    size_t outLeft = static_cast<size_t>(out.size());
    while (inLeft > 0) {
        // iconv moves the pointers and counts itself, so after a failure `in` stands on the
        // offending byte.
        if (iconv(converter, &in, &inLeft, &next, &outLeft) != static_cast<size_t>(-1))
            continue;
        if (errno != EILSEQ && errno != EINVAL)
            break;
        next = std::copy_n("\xEF\xBF\xBD", 3, next);
        outLeft -= 3;
        ++in;
        --inLeft;
    }
    iconv_close(converter);
    out.truncate(next - out.data());
    return QString::fromUtf8(out);
}

QString Decode(QStringConverter::Encoding encoding, const QByteArray& bytes) {
    QStringDecoder decoder(encoding, QStringConverter::Flag::Stateless);
    return decoder(bytes);
}

} // namespace

QString DecodeTextFile(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return Decode(QStringConverter::Utf8, bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE"))
        return Decode(QStringConverter::Utf16LE, bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return Decode(QStringConverter::Utf16BE, bytes.mid(2));
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // Storing into a QString is what runs the decoder; hasError() means nothing before that.
    const QString text = utf8(bytes);
    return utf8.hasError() ? FromWindows1256(bytes) : text;
}
