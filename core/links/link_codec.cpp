#include "link_codec.h"

#include "orvelle/build_settings.h"

#include <QByteArray>
#include <QStringDecoder>

namespace orvelle::link {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool isAlnum(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

template <class Keep>
QString percentEncode(const QString& text, Keep keep, bool blankAsPlus)
{
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size() * 3);
    for (const char c : bytes) {
        if (keep(c)) {
            out += QLatin1Char(c);
        } else if (blankAsPlus && c == ' ') {
            out += QLatin1Char('+');
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += QLatin1Char('%');
            out += QLatin1Char(kHex[byte >> 4]);
            out += QLatin1Char(kHex[byte & 0xF]);
        }
    }
    return out;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

QString strictUtf8(const QByteArray& bytes, const char* what)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError())
        throw LinkFormatError(std::string("malformed UTF-8 in ") + what);
    return text;
}

QString decodeQueryComponent(QStringView text)
{
    const QByteArray raw = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '+') {
            bytes += ' ';
        } else if (c == '%') {
            const int high = i + 2 < raw.size() ? hexValue(raw[i + 1]) : -1;
            const int low = high >= 0 ? hexValue(raw[i + 2]) : -1;
            if (low < 0)
                throw LinkFormatError("malformed percent escape in the link's query");
            bytes += static_cast<char>(high << 4 | low);
            i += 2;
        } else {
            bytes += c;
        }
    }
    return strictUtf8(bytes, "the link's query");
}

}  // namespace

QString httpsPrefix()
{
    return QStringLiteral("https://") + QString::fromUtf8(build::kLinkHost) + QStringLiteral("/link");
}

QString encodeQueryComponent(const QString& text)
{
    return percentEncode(
        text, [](char c) { return isAlnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }, true);
}

QString encodeUriComponent(const QString& text)
{
    static constexpr std::string_view kMarks = "-_.!~*'()";
    return percentEncode(
        text, [](char c) { return isAlnum(c) || kMarks.find(c) != std::string_view::npos; }, false);
}

QString displayName(const QString& path)
{
    QStringView view(path);
    if (view.endsWith(QLatin1Char('/')))
        view.chop(1);
    return view.mid(view.lastIndexOf(QLatin1Char('/')) + 1).toString();
}

QString shortenName(const QString& name)
{
    if (name.size() <= kMaxDisplayNameLength)
        return name;
    qsizetype start = name.size() - kMaxDisplayNameLength;
    // Never split a surrogate pair: half a character cannot be encoded.
    if (name.at(start).isLowSurrogate())
        --start;
    return QStringLiteral("...") + name.mid(start);
}

QString encodePayload(const QString& portablePath)
{
    return QString::fromLatin1(portablePath.toUtf8().toBase64(QByteArray::Base64UrlEncoding));
}

QString decodePayload(const QString& value)
{
    if (value.size() % 4 != 0)
        throw LinkFormatError("the payload is not padded base64");
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' ||
                        u == '_' || u == '=';
        if (!ok)
            throw LinkFormatError("the payload holds characters outside URL-safe base64");
    }
    const auto decoded = QByteArray::fromBase64Encoding(
        value.toLatin1(), QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw LinkFormatError("the payload is not valid base64");
    // A NUL would cut the path short in every system call: the call would act on another path.
    if (decoded.decoded.contains('\0'))
        throw LinkFormatError("the payload holds a NUL character");
    return strictUtf8(decoded.decoded, "the payload");
}

QString toPortablePath(const QString& path, const CloudDrivePathMap& drives,
                       const std::function<QString()>& homePrefix)
{
    // Plain text prefixes, no separator check: links made by earlier versions rely on it.
    for (auto drive = drives.cbegin(); drive != drives.cend(); ++drive) {
        for (const QString& root : drive.value()) {
            if (path.startsWith(root)) {
                QString portable = drive.key() + path.mid(root.size());
                return portable.endsWith(QLatin1Char(':')) ? portable + QLatin1Char('/') : portable;
            }
        }
    }
    QString portable = path;
    const QString home = homePrefix();
    if (portable.startsWith(home))
        portable.replace(0, home.size(), QLatin1String(kUserPlaceholder));
    return portable.endsWith(QLatin1Char(':')) ? portable + QLatin1Char('/') : portable;
}

QString buildLink(const QList<QPair<QString, QString>>& query)
{
    QString link = httpsPrefix() + QLatin1Char('?');
    for (qsizetype i = 0; i < query.size(); ++i) {
        if (i > 0)
            link += QLatin1Char('&');
        link += encodeQueryComponent(query[i].first);
        if (!query[i].second.isEmpty())
            link += QLatin1Char('=') + encodeQueryComponent(query[i].second);
    }
    return link;
}

QHash<QString, QString> parseQuery(const QString& link)
{
    QHash<QString, QString> result;
    const qsizetype start = link.indexOf(QLatin1Char('?'));
    if (start < 0)
        return result;
    qsizetype end = link.indexOf(QLatin1Char('#'), start);
    if (end < 0)
        end = link.size();
    const QStringView query = QStringView(link).mid(start + 1, end - start - 1);
    for (const QStringView part : query.split(QLatin1Char('&'))) {
        if (part.isEmpty())
            continue;
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QStringView key = eq < 0 ? part : part.left(eq);
        const QStringView value = eq < 0 ? QStringView() : part.mid(eq + 1);
        result.insert(decodeQueryComponent(key), decodeQueryComponent(value));
    }
    return result;
}

bool isOrvelleUri(const QString& text)
{
    return text.startsWith(QLatin1String(kCustomSchemePrefix)) || text.startsWith(httpsPrefix());
}

QString httpsForm(const QString& link)
{
    // Only the scheme form's own beginning is replaced: the same text further on belongs to the
    // query, which the history must keep exactly as it was clicked.
    const QLatin1String customPrefix(kCustomSchemePrefix);
    if (!link.startsWith(customPrefix))
        return link;
    const QStringView after = QStringView(link).mid(customPrefix.size());
    if (after.startsWith(QLatin1Char('/')))
        return httpsPrefix() + after.mid(1).toString();
    // The scheme form may carry its query without the slash; it is the same link.
    if (after.startsWith(QLatin1Char('?')))
        return httpsPrefix() + after.toString();
    return link;
}

}  // namespace orvelle::link
