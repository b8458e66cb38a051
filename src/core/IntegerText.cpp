/*
 * Reads a whole text as a 32-bit signed integer, or returns nothing. Both public functions share
 * ParseInteger and differ in the hexadecimal prefixes they let through.
 */
#include "core/IntegerText.h"

#include <QString>

namespace {

constexpr qint64 Limit = qint64(1) << 31; // magnitude allowed for negative numbers

int DigitValue(char16_t c, int base) {
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (base == 16 && c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    if (base == 16 && c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    return -1;
}

std::optional<qint32> ParseInteger(QStringView text, std::initializer_list<QStringView> hexPrefixes) {
    while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t'))
        text = text.mid(1);
    const bool negative = text.startsWith(u'-');
    if (negative || text.startsWith(u'+'))
        text = text.mid(1);
    int base = 10;
    for (QStringView prefix : hexPrefixes) {
        if (text.startsWith(prefix)) {
            text = text.mid(prefix.size());
            base = 16;
            break;
        }
    }
    if (text.isEmpty())
        return std::nullopt;
    qint64 magnitude = 0;
    for (QChar c : text) {
        const int value = DigitValue(c.unicode(), base);
        // Checked before the multiplication, so the product stays near 2^35 at most and cannot
        // overflow 64 bits, however many digits follow.
        if (value < 0 || magnitude > Limit)
            return std::nullopt;
        magnitude = magnitude * base + value;
    }
    // The negative range reaches one further: "-2147483648" is accepted, "2147483648" is not.
    if (magnitude > (negative ? Limit : Limit - 1))
        return std::nullopt;
    return qint32(negative ? -magnitude : magnitude);
}

} // namespace

std::optional<qint32> ProfileTextToInt(QStringView text) {
    // "0x1F" becomes "$1F" and gives 31. "-0x1F" does not start with the prefix, so its "x" is
    // refused as a digit.
    if (text.size() > 2 && (text.startsWith(u"0x") || text.startsWith(u"0X")))
        return ParseInteger(QString(QStringLiteral("$") + text.mid(2).toString()), {u"$"});
    return ParseInteger(text, {u"$"});
}

std::optional<qint32> StrToInt(QStringView text) {
    // The sign is taken off before the prefixes are tried, so "-x10" gives -16.
    return ParseInteger(text, {u"$", u"0x", u"0X", u"x", u"X"});
}
