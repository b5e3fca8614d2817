#include "orvelle/build_settings.h"
#include "core/links/link_codec.h"

#include <gmock/gmock.h>

namespace orvelle::link {
namespace {

const auto macHome = [] { return QStringLiteral("/Users/user1"); };

QString queryOf(const QString& link)
{
    EXPECT_TRUE(link.startsWith(httpsPrefix() + "?")) << link.toStdString();
    return link.mid(httpsPrefix().size() + 1);
}

struct EncodeCase {
    const char* path;
    CloudDrivePathMap drives;
    bool addName;
    const char* portable;
    const char* query;
};

TEST(LinkCodecTest, EncodingReproducesTheReferenceLinks)
{
    const CloudDrivePathMap dropbox{{"Dropbox", {"/Users/user1/Library/CloudStorage/Dropbox"}}};
    const EncodeCase cases[] = {
        {"/Users/user1/Desktop/a.txt", {}, false, "{user}/Desktop/a.txt", "p=e3VzZXJ9L0Rlc2t0b3AvYS50eHQ%3D"},
        {"/Users/user1/Desktop/a.txt", {}, true, "{user}/Desktop/a.txt", "f=a.txt&p=e3VzZXJ9L0Rlc2t0b3AvYS50eHQ%3D"},
        {"/Users/user1/Library/CloudStorage/Dropbox/Team/notes.txt", dropbox, false, "Dropbox/Team/notes.txt",
         "p=RHJvcGJveC9UZWFtL25vdGVzLnR4dA%3D%3D"},
        {"/Users/user1/Documents/Übersicht.pdf", {}, false, "{user}/Documents/Übersicht.pdf",
         "p=e3VzZXJ9L0RvY3VtZW50cy_DnGJlcnNpY2h0LnBkZg%3D%3D"},
        {"/Users/user1/Plan 2024.txt", {}, true, "{user}/Plan 2024.txt", "f=Plan%25202024.txt&p="},
        // Plain prefixes: a longer user name still matches, and the drive wins over the home folder.
        {"/Users/user10/x.txt", {}, false, "{user}0/x.txt", nullptr},
        {"/Users/user1/Library/CloudStorage/Dropbox", dropbox, false, "Dropbox", nullptr},
        {"/Users/user1", {}, false, "{user}", nullptr},
        {"/Volumes/C:", {{"win", {"/Volumes/"}}}, false, "winC:/", nullptr},
        {"/tmp/elsewhere", {}, false, "/tmp/elsewhere", nullptr},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.path);
        const QString portable = toPortablePath(QString::fromUtf8(c.path), c.drives, macHome);
        EXPECT_EQ(portable, QString::fromUtf8(c.portable));
        QList<QPair<QString, QString>> query;
        if (c.addName)
            query.append({"f", encodeUriComponent(shortenName(displayName(QString::fromUtf8(c.path))))});
        query.append({"p", encodePayload(portable)});
        const QString link = buildLink(query);
        if (c.query) {
            EXPECT_TRUE(queryOf(link).startsWith(QString::fromUtf8(c.query))) << link.toStdString();
        }
        EXPECT_EQ(decodePayload(parseQuery(link).value("p")), portable);
    }
}

TEST(LinkCodecTest, HomeIsNotAskedForWhenADriveMatches)
{
    const auto noUser = []() -> QString { throw std::runtime_error("Failed to get username from env"); };
    EXPECT_EQ(toPortablePath("/d/root/x", {{"gdrive", {"/d/root"}}}, noUser), "gdrive/x");
    EXPECT_THROW(toPortablePath("/elsewhere/x", {{"gdrive", {"/d/root"}}}, noUser), std::runtime_error);
}

TEST(LinkCodecTest, PaddingIsWrittenAsPercent3D)
{
    EXPECT_TRUE(encodeQueryComponent(encodePayload(QString(20, 'a'))).endsWith("%3D"));
    EXPECT_FALSE(encodeQueryComponent(encodePayload(QString(20, 'a'))).endsWith("%3D%3D"));
    EXPECT_FALSE(encodeQueryComponent(encodePayload(QString(21, 'a'))).contains("%3D"));
}

TEST(LinkCodecTest, DisplayNamesAreShortenedFromTheFront)
{
    const QString sixty(60, 'n');
    EXPECT_EQ(shortenName(sixty), sixty);
    EXPECT_EQ(shortenName("X" + sixty), "..." + sixty);
    EXPECT_EQ(displayName("/a/b/folder/"), "folder");
    EXPECT_EQ(displayName("/a/b/c.txt"), "c.txt");
    // Half of a surrogate pair would make the name unencodable.
    const QString emoji = QString::fromUtf8("😀") + QString(59, 'e');
    EXPECT_EQ(shortenName("abc" + emoji), "..." + emoji);
    EXPECT_EQ(encodeUriComponent("a b!*'()~_.-ü"), "a%20b!*'()~_.-%C3%BC");
    EXPECT_EQ(encodeQueryComponent("a b!*~"), "a+b%21%2A~");
}

TEST(LinkCodecTest, QueryParsingDecodesAndLetTheLaterKeyWin)
{
    const auto query = parseQuery("https://x/link?f=a+b%2Fc&p=one&p=two&flag#p=fragment");
    EXPECT_EQ(query.value("f"), "a b/c");
    EXPECT_EQ(query.value("p"), "two");
    EXPECT_TRUE(query.contains("flag"));
    EXPECT_TRUE(parseQuery("https://x/link").isEmpty());
}

TEST(LinkCodecTest, MalformedInputIsRejected)
{
    const char* badQueries[] = {"https://x/link?p=%zz", "https://x/link?p=%4", "https://x/link?p=%C3%28"};
    for (const char* link : badQueries) {
        SCOPED_TRACE(link);
        EXPECT_THROW(parseQuery(QString::fromUtf8(link)), LinkFormatError);
    }
    const char* badPayloads[] = {
        "e3VzZXJ9L0Rlc2t0b3AvYS50eHQ",  // padding lost
        "e3VzZXJ9L0Rlc2t0b3AvYS50eHQ=x", "e3Vz ZXJ9", "e3VzZXJ9+0Rlc2t0b3AvYS50eHQ=", "=AAA",
        "wyg=",      // 0xC3 0x28: malformed UTF-8
        "L2EAYg==",  // "/a\0b"
    };
    for (const char* payload : badPayloads) {
        SCOPED_TRACE(payload);
        EXPECT_THROW(decodePayload(QString::fromUtf8(payload)), LinkFormatError);
    }
    EXPECT_EQ(decodePayload(""), "");
}

TEST(LinkCodecTest, BothFormsAreLinksAndHistoryKeepsTheHttpsForm)
{
    const QString https = httpsPrefix();
    EXPECT_EQ(https, QStringLiteral("https://") + build::kLinkHost + "/link");
    EXPECT_TRUE(isOrvelleUri("orvelle://link/?p=AAAA"));
    EXPECT_TRUE(isOrvelleUri(https + "?p=AAAA"));
    EXPECT_FALSE(isOrvelleUri("http://" + QString(build::kLinkHost) + "/link?p=AAAA"));
    EXPECT_FALSE(isOrvelleUri("/Users/a/orvelle://link"));
    EXPECT_EQ(httpsForm("orvelle://link/?p=AAAA"), https + "?p=AAAA");
    EXPECT_EQ(httpsForm("orvelle://link?p=AAAA"), https + "?p=AAAA");
    EXPECT_EQ(httpsForm(https + "?p=AAAA"), https + "?p=AAAA");
    // The scheme's text inside a query is data, never a second beginning.
    EXPECT_EQ(httpsForm("orvelle://link?p=AAAA&f=orvelle://link/x"), https + "?p=AAAA&f=orvelle://link/x");
    EXPECT_EQ(httpsForm(https + "?f=orvelle://link/x&p=AAAA"), https + "?f=orvelle://link/x&p=AAAA");
    EXPECT_EQ(httpsForm("orvelle://linked/?p=AAAA"), "orvelle://linked/?p=AAAA");
}

}  // namespace
}  // namespace orvelle::link
