#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

#include "core/models/app_state.h"

#include <functional>

#include <stdexcept>

namespace orvelle::link {

// A link or payload that cannot be read.
class LinkFormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

inline constexpr int kMaxDisplayNameLength = 60;
inline constexpr const char* kInParentMarker = "?inp=1";
inline constexpr const char* kCustomSchemePrefix = "orvelle://link";
inline constexpr const char* kUserPlaceholder = "{user}";
inline constexpr const char* kUsernamePlaceholder = "{username}";

// "https://" + link host + "/link": the beginning of every link this build makes.
QString httpsPrefix();

// Percent-encoding for a query key or value: unreserved characters stay, a blank becomes "+".
QString encodeQueryComponent(const QString& text);
// Percent-encoding as for a URI component: letters, digits and -_.!~*'() stay.
QString encodeUriComponent(const QString& text);

// The last component of a path; for a path ending with "/", the component before it.
QString displayName(const QString& path);
// Names longer than 60 characters keep their last 60 behind "...".
QString shortenName(const QString& name);

// The portable path as URL-safe base64 with its padding.
QString encodePayload(const QString& portablePath);
// The reverse; throws LinkFormatError for anything but well-formed padded base64url of valid
// UTF-8 without NUL characters.
QString decodePayload(const QString& value);

// The machine-independent form of a local path: the first drive root that is a prefix becomes
// its key; failing that, the home prefix becomes "{user}". homePrefix is asked only then, and
// may throw when there is no user name.
QString toPortablePath(const QString& path, const CloudDrivePathMap& drives,
                       const std::function<QString()>& homePrefix);

// The https link with the given query parameters in their order.
QString buildLink(const QList<QPair<QString, QString>>& query);

// The decoded query parameters of a link; a later duplicate key wins. Throws LinkFormatError on
// a malformed escape or malformed UTF-8.
QHash<QString, QString> parseQuery(const QString& link);

// A plain prefix test for the two forms of a link.
bool isOrvelleUri(const QString& text);

// The https form of a link: a leading "orvelle://link/" (or "orvelle://link?") becomes the
// https beginning; the rest of the text, query included, is kept as it is.
QString httpsForm(const QString& link);

}  // namespace orvelle::link
