// What script in the player's page reaches through WebRTC. The probe opens a peer connection towards
// listeners on the loopback: STUN and TURN servers, and a peer whose candidates it makes up. Run
// unprotected (in a plain page, in a process without the player's engine settings) it reaches them.
// A movie cannot get it run in the player's page at all. Should script run there by another way,
// WebRTC still sends no UDP, and from a document the player has prepared nothing at all.
#include "platform/platformsetup.h"
#include "platform/rufflemovie.h"
#include "testsite.h"

#include <QApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUdpSocket>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

#include <algorithm>
#include <memory>

using namespace Qt::Literals::StringLiterals;

namespace {

// Runs in a window (the page's or a frame's) that @WHERE@ names; reports through the player's
// console protocol once its connection has tried every way out, or that there was no WebRTC.
constexpr auto ReachScript = R"js((() => {
    const report = outcome => console.log("zirrabee:" + JSON.stringify({event: "fscommand", command: "reach", args: outcome}));
    const open = win => {
        const Connection = win.RTCPeerConnection || win.webkitRTCPeerConnection;
        if (!Connection) {
            report("no WebRTC");
            return;
        }
        const connection = new Connection({iceServers: [
            {urls: "stun:127.0.0.1:@UDP@"},
            {urls: ["turn:127.0.0.1:@UDP@?transport=udp", "turn:127.0.0.1:@TCP@?transport=tcp"],
             username: "movie", credential: "movie"}]});
        window.keptConnection = connection;
        connection.createDataChannel("leak");
        const candidate = text => connection.addIceCandidate({candidate: text, sdpMid: "0"});
        connection.createOffer()
            .then(offer => connection.setLocalDescription(offer))
            .then(() => connection.setRemoteDescription({type: "answer", sdp: connection.localDescription.sdp
                .replace(/a=ice-ufrag:.*/g, "a=ice-ufrag:peer")
                .replace(/a=ice-pwd:.*/g, "a=ice-pwd:peerpeerpeerpeerpeerpeer")
                .replace(/a=setup:actpass/g, "a=setup:active")
                .replace(/a=candidate.*\r\n/g, "")}))
            .then(() => candidate("candidate:1 1 udp 2122260223 127.0.0.1 @UDP@ typ host"))
            .then(() => candidate("candidate:2 1 tcp 1518280447 127.0.0.1 @TCP@ typ host tcptype passive"))
            .then(() => report("tried"), error => report("failed: " + error));
    };
    const frame = document.createElement("iframe");
    if ("@WHERE@" === "page") {
        open(window);
    } else if ("@WHERE@" === "new frame") {
        document.body.appendChild(frame);
        open(frame.contentWindow);
    } else {
        frame.srcdoc = "<p>";
        frame.onload = () => open(frame.contentWindow);
        document.body.appendChild(frame);
    }
})())js";

constexpr auto UnprotectedOption = "--unprotected";

// The control: script in a plain page of a plain profile, until the test ends the process.
int runUnprotected(int argc, char **argv, const QString &script)
{
    QApplication app(argc, argv);
    QWebEnginePage page;
    QObject::connect(&page, &QWebEnginePage::loadFinished, &page, [&page, script] { page.runJavaScript(script); });
    page.setHtml(u"<body></body>"_s, QUrl(u"http://127.0.0.1:9/"_s));
    return app.exec();
}

} // namespace

class tst_WebRtc : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void movieScriptRunsNowhere();
    void pageScriptReachesNoOne_data();
    void pageScriptReachesNoOne();

private:
    QString script(const QString &where) const;
    // Runs code in the unprotected control until it has reached both listeners, then empties them.
    void verifyUnprotectedReaches(const QString &code);
    // A player in a window of its own, asked to play the site's file.
    std::unique_ptr<RuffleMovie> play(QWidget &window, const QString &file);
    // Whether anything reached the UDP listener, or with tcp the TCP one, within a few seconds.
    bool reachedWithin(bool tcp);

    TestSite m_site{QString::fromUtf8(ZIRRABEE_RUFFLE_DIR)};
    // A factory of its own for each player, so that every player is its page's first movie,
    // whose reports the script's can pass for.
    std::unique_ptr<RuffleMovieFactory> m_factory;
    QUdpSocket m_udp;
    QTcpServer m_tcp;
    int m_datagrams = 0;
    int m_connections = 0;
};

void tst_WebRtc::initTestCase()
{
    QVERIFY(m_site.isRunning());
    QVERIFY(m_udp.bind(QHostAddress::LocalHost, 0));
    QVERIFY(m_tcp.listen(QHostAddress::LocalHost, 0));
    connect(&m_udp, &QUdpSocket::readyRead, this, [this] {
        while (m_udp.hasPendingDatagrams()) {
            m_udp.readDatagram(nullptr, 0);
            ++m_datagrams;
        }
    });
    connect(&m_tcp, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = m_tcp.nextPendingConnection()) {
            socket->deleteLater();
            ++m_connections;
        }
    });
    m_site.addFile(u"plain.swf"_s, makeSwf({u"--frames"_s, u"3"_s}));
}

QString tst_WebRtc::script(const QString &where) const
{
    return QString::fromLatin1(ReachScript)
        .replace(u"@UDP@"_s, QString::number(m_udp.localPort()))
        .replace(u"@TCP@"_s, QString::number(m_tcp.serverPort()))
        .replace(u"@WHERE@"_s, where);
}

void tst_WebRtc::verifyUnprotectedReaches(const QString &code)
{
    m_datagrams = m_connections = 0;
    QProcess control;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(u"QTWEBENGINE_CHROMIUM_FLAGS"_s);
    control.setProcessEnvironment(environment);
    control.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    control.start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(UnprotectedOption), code});
    QTRY_VERIFY_WITH_TIMEOUT(m_datagrams > 0 && m_connections > 0, 60'000);
    control.kill();
    control.waitForFinished();
    // What the control sent before it ended is not the player's.
    while (m_tcp.waitForNewConnection(0)) {
    }
    while (m_udp.hasPendingDatagrams())
        m_udp.readDatagram(nullptr, 0);
    m_datagrams = m_connections = 0;
}

std::unique_ptr<RuffleMovie> tst_WebRtc::play(QWidget &window, const QString &file)
{
    window.resize(320, 240);
    m_factory = std::make_unique<RuffleMovieFactory>(QUrl(m_site.url(QString())), QString::fromUtf8(ZIRRABEE_RUFFLE_DIR));
    std::unique_ptr<RuffleMovie> movie(static_cast<RuffleMovie *>(m_factory->create(&window)));
    movie->widget()->setGeometry(0, 0, 320, 240);
    window.show();
    movie->setMovie(m_site.url(file));
    return movie;
}

bool tst_WebRtc::reachedWithin(bool tcp)
{
    // A connection sends as it starts gathering, before the script reports; the rest of the
    // candidates follow within a second in the control.
    return QTest::qWaitFor([this, tcp] { return m_datagrams > 0 || (tcp && m_connections > 0); }, 5'000);
}

void tst_WebRtc::movieScriptRunsNowhere()
{
    // Where the player's page holds least (see pageScriptReachesNoOne); the probe answers the
    // movie's call once it has run.
    const QString code = script(u"new frame"_s) + u"; \"ran\""_s;
    verifyUnprotectedReaches(code);
    if (QTest::currentTestFailed())
        return;

    // The movie asks the player's page to run it (ExternalInterface.call), tells what the call
    // answered, and plays on: its frames report themselves.
    m_site.addFile(u"reach.swf"_s, makeSwf({u"--frames"_s, u"3"_s, u"--report-frames"_s, u"--script"_s, code}));
    QWidget window;
    std::unique_ptr<RuffleMovie> movie = play(window, u"reach.swf"_s);
    QSignalSpy commands(movie.get(), &RuffleMovie::fsCommand);
    const auto sent = [&commands](const QString &command, const QString &args) {
        return std::any_of(commands.cbegin(), commands.cend(), [&](const QList<QVariant> &sign) {
            return sign.at(0).toString() == command && (args.isNull() || sign.at(1).toString() == args);
        });
    };
    QTRY_VERIFY_WITH_TIMEOUT(sent(u"frame"_s, u"3"_s), 30'000);
    QCOMPARE(commands.first().at(0).toString(), u"called"_s);
    const QString answer = commands.first().at(1).toString();
    const bool reached = reachedWithin(true);
    QVERIFY2(!reached && !sent(u"reach"_s, QString()),
             qPrintable(u"%1 datagrams, %2 connections; the call answered %3"_s.arg(m_datagrams)
                            .arg(m_connections).arg(answer)));
    QCOMPARE(answer, u"undefined"_s);
}

void tst_WebRtc::pageScriptReachesNoOne_data()
{
    QTest::addColumn<QString>("where");
    // Whether TCP is closed too; see the row.
    QTest::addColumn<bool>("noTcp");

    QTest::newRow("in the page") << u"page"_s << true;
    // Chromium gives a new frame its first, empty document at once, and the page's script can use
    // that document's WebRTC before any script of the player runs in it. The engine's own switch
    // keeps UDP closed there; TURN and ICE over TCP still connect.
    QTest::newRow("in a frame it reaches at once") << u"new frame"_s << false;
    QTest::newRow("in a frame that has loaded") << u"loaded frame"_s << true;
}

// Defence in depth: script that does run in the player's page, whatever its way in. The page's
// policy does not apply to runJavaScript.
void tst_WebRtc::pageScriptReachesNoOne()
{
    QFETCH(QString, where);
    QFETCH(bool, noTcp);
    const QString code = script(where);
    verifyUnprotectedReaches(code);
    if (QTest::currentTestFailed())
        return;

    QWidget window;
    std::unique_ptr<RuffleMovie> movie = play(window, u"plain.swf"_s);
    QSignalSpy loaded(movie.get(), &RuffleMovie::movieLoaded);
    QSignalSpy commands(movie.get(), &RuffleMovie::fsCommand);
    QTRY_VERIFY_WITH_TIMEOUT(!loaded.isEmpty(), 30'000);
    qobject_cast<QWebEngineView *>(movie->widget())->page()->runJavaScript(code);
    QTRY_VERIFY_WITH_TIMEOUT(!commands.isEmpty(), 10'000);
    QCOMPARE(commands.first().at(0).toString(), u"reach"_s);
    const QString outcome = commands.first().at(1).toString();
    QVERIFY2(!reachedWithin(noTcp), qPrintable(u"%1 datagrams, %2 connections; the script: %3"_s
                                                   .arg(m_datagrams).arg(m_connections).arg(outcome)));
}

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], UnprotectedOption) == 0)
        return runUnprotected(argc, argv, QString::fromUtf8(argv[2]));
    preparePlatform();
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication app(argc, argv);
    tst_WebRtc test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_webrtc.moc"
