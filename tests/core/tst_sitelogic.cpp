// The address rules of the windows: detail pages, play links, movie addresses and the site's host.
#include "core/movieaddress.h"
#include "core/playlink.h"
#include "core/sitepages.h"

#include <QTest>

using namespace Qt::StringLiterals;

// Tests the pure address functions of the windows against one fixed site root, with no network.
class tst_SiteLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void detailPage_data();
    void detailPage();
    void classFolder_data();
    void classFolder();
    void playLink_data();
    void playLink();
    void movieAddress_data();
    void movieAddress();
    void staysOnSite_data();
    void staysOnSite();
};

namespace {
// The root ends in a slash; expected addresses are the root with a path appended by plain
// concatenation.
const QString root = QStringLiteral("http://site.test/");
}

// Cartoons get ".htm" and other classes get ".html" under their folder. An unknown or empty class,
// or one with a trailing blank, gives an empty string, so the match is exact.
void tst_SiteLogic::detailPage_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("expected");

    QTest::newRow("cartoon gets .htm") << u"动画片"_s << "1234" << root + "donghuapian/1234.htm";
    QTest::newRow("nursery rhyme") << u"童谣"_s << "567" << root + "tingerge/tongyao/567.html";
    QTest::newRow("last tree category") << u"语文游戏"_s << "99" << root + "wanyouxi/yuwenyouxi/99.html";
    QTest::newRow("talent show") << u"运动"_s << "5001" << root + "caiyizhanshi/yundong/5001.html";
    QTest::newRow("painting has the menu's folder") << u"绘画"_s << "5002" << root + "caiyizhanshi/huihua/5002.html";
    QTest::newRow("unknown class opens nothing") << u"亲子课堂"_s << "1234" << QString();
    QTest::newRow("empty class opens nothing") << QString() << "1234" << QString();
    QTest::newRow("match is exact: trailing blank") << u"童谣 "_s << "567" << QString();
}

void tst_SiteLogic::detailPage()
{
    QFETCH(QString, className);
    QFETCH(QString, id);
    QFETCH(QString, expected);
    QCOMPARE(SitePages::detailPage(root, className, id), expected);
}

// Covers every class name the mapping knows, each with the folder it must map to, including the
// trailing slash.
void tst_SiteLogic::classFolder_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("folder");

    // The tree's 25 leaf categories, the talent-show menu's pages and the cartoons.
    const char16_t *const rows[][2] = {
        {u"中文儿歌", u"tingerge/zhongwenerge/"},
        {u"英文儿歌", u"tingerge/yingwenerge/"},
        {u"童谣", u"tingerge/tongyao/"},
        {u"外文儿歌", u"tingerge/waiwenerge/"},
        {u"经典小故事", u"jianggushi/jingdianxiaogushi/"},
        {u"童话故事", u"jianggushi/tonghuagushi/"},
        {u"寓言故事", u"jianggushi/yuyangushi/"},
        {u"成语故事", u"jianggushi/chengyugushi/"},
        {u"神话传说", u"jianggushi/shenhuachuanshuo/"},
        {u"木偶奇遇记", u"jianggushi/muouqiyuji/"},
        {u"三国演义", u"jianggushi/sanguoyanyi/"},
        {u"唐诗宋词", u"xuezhishi/tangshisongci/"},
        {u"快乐拼音", u"xuezhishi/kuailepinyin/"},
        {u"幼儿启蒙", u"xuezhishi/youerqimeng/"},
        {u"英语教育", u"xuezhishi/yingyujiaoyu/"},
        {u"百科常识", u"xuezhishi/baikechangshi/"},
        {u"幼儿英语", u"xuezhishi/youeryingyu/"},
        {u"儿童英语", u"xuezhishi/ertongyingyu/"},
        {u"少儿英语", u"xuezhishi/shaoeryingyu/"},
        {u"学汉字", u"xuezhishi/xuehanzi/"},
        {u"快乐绘本", u"xuezhishi/kuailehuiben/"},
        {u"益智游戏", u"wanyouxi/yizhiyouxi/"},
        {u"拼图填色", u"wanyouxi/pintutianse/"},
        {u"数学游戏", u"wanyouxi/shuxueyouxi/"},
        {u"语文游戏", u"wanyouxi/yuwenyouxi/"},
        {u"舞蹈", u"caiyizhanshi/wudao/"},
        {u"声乐", u"caiyizhanshi/shengle/"},
        {u"乐器", u"caiyizhanshi/leqi/"},
        {u"运动", u"caiyizhanshi/yundong/"},
        {u"动画片", u"donghuapian/"},
        {u"绘画", u"caiyizhanshi/huihua/"},
    };
    // QTest::newRow takes a char pointer, so each row is named by the UTF-8 of its class name; the
    // temporary lives until the call ends.
    for (const auto &[className, folder] : rows)
        QTest::newRow(QStringView(className).toUtf8().constData()) << QStringView(className).toString() << QStringView(folder).toString();
}

void tst_SiteLogic::classFolder()
{
    QFETCH(QString, className);
    QFETCH(QString, folder);
    QCOMPARE(SitePages::classFolder(className), folder);
}

// isPlayLink expects "_play.html" in lowercase at the very end of the address. itemId reads the
// ASCII digits just before the first "_play.html", even when a query or fragment makes isPlayLink
// false.
void tst_SiteLogic::playLink_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("isPlayLink");
    QTest::addColumn<QString>("id");

    QTest::newRow("4 digits") << root + "donghuapian/1234_play.html" << true << "1234";
    QTest::newRow("5 digits") << root + "x/12345_play.html" << true << "12345";
    QTest::newRow("6 digits, the whole number") << root + "x/123456_play.html" << true << "123456";
    QTest::newRow("9 digits") << root + "x/123456789_play.html" << true << "123456789";
    QTest::newRow("3 digits after a folder") << root + "jianggushi/yuyangushi/123_play.html" << true << "123";
    // Only the digit run right before the suffix counts, so letters before it are skipped and
    // "abc" alone gives an empty id.
    QTest::newRow("digits glued to letters") << root + "x/abc77_play.html" << true << "77";
    QTest::newRow("no digits") << root + "x/abc_play.html" << true << QString();
    QTest::newRow("bare suffix") << "_play.html" << true << QString();
    QTest::newRow("twice: first one counts") << root + "x/11_play.html/22_play.html" << true << "11";
    QTest::newRow("query after it") << root + "x/1234_play.html?from=home" << false << "1234";
    QTest::newRow("fragment after it") << root + "x/1234_play.html#top" << false << "1234";
    QTest::newRow("capitals") << root + "x/1234_PLAY.HTML" << false << QString();
    // Eighteen nines are kept as the id while thirty give an empty string, so over-long runs are
    // not cut down to a number.
    QTest::newRow("30-digit run is no item number") << root + "x/" + QString(30, QLatin1Char('9')) + "_play.html" << true << QString();
    QTest::newRow("18 digits still fit") << root + "x/" + QString(18, QLatin1Char('9')) + "_play.html" << true << QString(18, QLatin1Char('9'));
    QTest::newRow("fullwidth digits are not digits") << root + u"x/１２３_play.html"_s << true << QString();
    // The address is read as raw text without percent decoding, so only the literal digits right
    // before the suffix form the id.
    QTest::newRow("percent-encoded before suffix") << root + "x/%31%32_play.html" << true << "32";
    QTest::newRow("shorter than the suffix") << "play.html" << false << QString();
}

void tst_SiteLogic::playLink()
{
    QFETCH(QString, url);
    QFETCH(bool, isPlayLink);
    QFETCH(QString, id);
    QCOMPARE(PlayLink::isPlayLink(url), isPlayLink);
    QCOMPARE(PlayLink::itemId(url), id);
}

// A stored address that starts with lowercase "http" or "https" is kept as it is. Anything else,
// including capitals and strings shorter than four characters, has the root put in front. An empty
// value stays empty rather than becoming the root.
void tst_SiteLogic::movieAddress_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("expected");

    QTest::newRow("relative") << "d/file/1.swf" << root + "d/file/1.swf";
    QTest::newRow("leading slash: plain concatenation") << "/d/1.swf" << root + "/d/1.swf";
    QTest::newRow("http") << "http://cdn.test/1.swf" << "http://cdn.test/1.swf";
    QTest::newRow("https") << "https://cdn.test/1.swf" << "https://cdn.test/1.swf";
    QTest::newRow("HTTP in capitals gets the prefix") << "HTTP://cdn.test/1.swf" << root + "HTTP://cdn.test/1.swf";
    QTest::newRow("shorter than four") << "htt" << root + "htt";
    QTest::newRow("empty stays empty") << QString() << QString();
}

void tst_SiteLogic::movieAddress()
{
    QFETCH(QString, stored);
    QFETCH(QString, expected);
    QCOMPARE(MovieAddress::absolute(root, stored), expected);
}

// A link stays on the site only if its scheme matches the root's, its host matches the root's host
// exactly but for case, and its port matches once default ports are filled in. Blank frames and
// page scripts also stay, while relative, empty and other-scheme addresses do not.
void tst_SiteLogic::staysOnSite_data()
{
    QTest::addColumn<QString>("siteRoot");
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("stays");

    // A root with an explicit port; with it, only that port on that exact host matches, and
    // another name for the same machine does not.
    const QString port = u"http://127.0.0.1:8180/"_s;
    QTest::newRow("home without its slash") << root << u"http://site.test"_s << true;
    QTest::newRow("detail page") << root << u"http://site.test/tingerge/tongyao/567.html"_s << true;
    QTest::newRow("play link") << root << u"http://site.test/x/1234_play.html"_s << true;
    QTest::newRow("query and fragment") << root << u"http://site.test/s/n180.html?page=2#top"_s << true;
    QTest::newRow("host in capitals") << root << u"HTTP://SITE.TEST/info/about.html"_s << true;
    QTest::newRow("https on its default port") << root << u"https://site.test/info/about.html"_s << true;
    QTest::newRow("default port written out") << root << u"http://site.test:80/"_s << true;
    QTest::newRow("a frame left blank") << root << u"about:blank"_s << true;
    QTest::newRow("a script of the page") << root << u"javascript:void(0)"_s << true;
    QTest::newRow("another host") << root << u"http://example.com/"_s << false;
    QTest::newRow("a host ending in the site's") << root << u"http://evil-site.test/"_s << false;
    QTest::newRow("a host beginning with the site's") << root << u"http://site.test.example.com/"_s << false;
    QTest::newRow("the site's host as a sub-domain") << root << u"http://www.site.test/"_s << false;
    // Text before "@" is user info, so the host here is the other one and the link leaves the
    // site.
    QTest::newRow("the site's host as a user name") << root << u"http://site.test@example.com/"_s << false;
    QTest::newRow("another port of the site's host") << root << u"http://site.test:8080/"_s << false;
    QTest::newRow("https on the http port") << root << u"https://site.test:80/"_s << false;
    QTest::newRow("ftp") << root << u"ftp://site.test/"_s << false;
    QTest::newRow("a file") << root << u"file:///etc/passwd"_s << false;
    QTest::newRow("data") << root << u"data:text/html,<a href=x>x</a>"_s << false;
    QTest::newRow("mail") << root << u"mailto:a@site.test"_s << false;
    QTest::newRow("no address") << root << QString() << false;
    QTest::newRow("a relative address") << root << u"info/about.html"_s << false;
    QTest::newRow("site with a port: that port") << port << u"http://127.0.0.1:8180/s/h180.html"_s << true;
    QTest::newRow("site with a port: the default port") << port << u"http://127.0.0.1/"_s << false;
    QTest::newRow("site with a port: another name of the host") << port << u"http://localhost:8180/"_s << false;
}

void tst_SiteLogic::staysOnSite()
{
    QFETCH(QString, siteRoot);
    QFETCH(QString, url);
    QFETCH(bool, stays);
    QCOMPARE(SitePages::staysOnSite(siteRoot, url), stays);
}

QTEST_GUILESS_MAIN(tst_SiteLogic)
#include "tst_sitelogic.moc"
