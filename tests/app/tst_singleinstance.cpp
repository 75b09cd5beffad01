#include "app/singleinstance.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

using namespace Qt::StringLiterals;

namespace {

// A server name no other test run uses.
QString uniqueName()
{
    return u"zirrabee-test-"_s + QUuid::createUuid().toString(QUuid::Id128).left(12);
}

// What a killed copy leaves behind: the socket file, with nobody listening on it.
bool leaveStaleSocket(const QString &name)
{
    const QByteArray path = QFile::encodeName(QDir(QDir::tempPath()).filePath(name));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (size_t(path.size()) >= sizeof(address.sun_path))
        return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0)
        return false;
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof(address)) == 0;
    ::close(fd);
    return bound && QFile::exists(QFile::decodeName(path));
}

} // namespace

class tst_SingleInstance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void secondStartHandsOver_data();
    void secondStartHandsOver();
    void namesDifferPerHistoryFile();
};

void tst_SingleInstance::secondStartHandsOver_data()
{
    QTest::addColumn<bool>("stale");
    QTest::newRow("first start") << false;
    QTest::newRow("after a killed copy") << true;
}

// The first copy claims, every later start asks it to show itself and is told to leave; a socket
// file left by a killed copy does not count as a running copy.
void tst_SingleInstance::secondStartHandsOver()
{
    QFETCH(bool, stale);
    const QString name = uniqueName();
    const auto cleanup = qScopeGuard([&] { QLocalServer::removeServer(name); });
    if (stale)
        QVERIFY(leaveStaleSocket(name));

    SingleInstance first(name);
    QSignalSpy shown(&first, &SingleInstance::showRequested);
    QVERIFY(first.claim());

    for (int start = 1; start <= 2; ++start) {
        SingleInstance later(name);
        QVERIFY(!later.claim());
        QTRY_COMPARE(shown.count(), start);
    }
}

void tst_SingleInstance::namesDifferPerHistoryFile()
{
    const QString installed = SingleInstance::serverNameFor(u"/root/.local/share/zirrabee/listview.dat"_s);
    QCOMPARE(SingleInstance::serverNameFor(u"/root/.local/share/zirrabee/listview.dat"_s), installed);
    QVERIFY(SingleInstance::serverNameFor(u"/opt/zirrabee/listview.dat"_s) != installed);
}

QTEST_GUILESS_MAIN(tst_SingleInstance)
#include "tst_singleinstance.moc"
