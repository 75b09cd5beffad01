#include "catalogue/keptanswerslookup.h"

#include "catalogue/catalogueerror.h"
#include "core/connectivity.h"
#include "core/errorreport.h"
#include "core/localstore.h"

#include <QCoreApplication>

#include <utility>

using namespace Qt::StringLiterals;

namespace {
// Without a closing stop, which the message box adds.
const char *const NoTitleKept =
    QT_TRANSLATE_NOOP("KeptAnswersLookup", "现在连不上节目单，这个节目以前没有打开过，连上网以后再看吧");
const char *const NoClassKept =
    QT_TRANSLATE_NOOP("KeptAnswersLookup", "现在连不上节目单，这个分类以前没有打开过，连上网以后再看吧");
const char *const NoCategoryKept =
    QT_TRANSLATE_NOOP("KeptAnswersLookup", "现在连不上节目单，不知道这个节目在哪个分类里，连上网以后再看吧");
const char *const NotTried = QT_TRANSLATE_NOOP("KeptAnswersLookup", "现在连不上节目单，连上网以后再试吧");

Error unanswered(const char *text)
{
    return Error(QCoreApplication::translate("KeptAnswersLookup", text));
}
}

KeptAnswersLookup::KeptAnswersLookup(std::unique_ptr<TitleLookup> server, LocalStore &store,
                                     Connectivity &connectivity, std::chrono::milliseconds retryInterval)
    : m_server(std::move(server))
    , m_store(store)
    , m_connectivity(connectivity)
    , m_retryInterval(retryInterval)
{
    m_classWriter.setSingleShot(true);
    m_classWriter.setInterval(ClassWriteDelay);
    QObject::connect(&m_classWriter, &QTimer::timeout, [this] { writeClassTitles(); });
}

KeptAnswersLookup::~KeptAnswersLookup()
{
    // No box can show any more: a store that fails now is only logged.
    const QHash<QString, QStringList> pending = std::exchange(m_pendingClasses, {});
    for (auto it = pending.cbegin(); it != pending.cend(); ++it) {
        try {
            m_store.keepClassTitles(it.key(), it.value());
        } catch (const Error &error) {
            qWarning("A category's titles were not kept: %s", qPrintable(error.message()));
        }
    }
}

bool KeptAnswersLookup::mayTryServer() const
{
    // Offline without a failure of ours: another part found the network down, and one try tells.
    if (!m_connectivity.isOffline() || !m_failedTry.isValid())
        return true;
    return m_failedTryMs < QuickFailure.count() || m_failedTry.hasExpired(m_retryInterval.count());
}

// The server's answer; none when it gave no answer or is not tried now. Without a fallback, a
// server that gave no answer throws its error still, once the failure is noted.
template<class Ask>
auto KeptAnswersLookup::fromServer(Ask ask, bool fallback) -> std::optional<decltype(ask())>
{
    if (!mayTryServer())
        return std::nullopt;
    QElapsedTimer attempt;
    attempt.start();
    try {
        auto answer = ask();
        m_failedTry.invalidate();
        m_connectivity.reached();
        return answer;
    } catch (const CatalogueError &error) {
        if (!error.serverUnreachable()) {
            // A code of 0 is the client's own fault, which tells nothing of the server.
            if (error.nativeCode() != 0) {
                m_failedTry.invalidate();
                m_connectivity.reached();
            }
            throw;
        }
        m_failedTry = attempt;
        m_failedTryMs = attempt.elapsed();
        if (!m_connectivity.isOffline())
            qWarning("The catalogue cannot be reached, the lists play what was kept: %s", qPrintable(error.message()));
        m_connectivity.unreachable();
        if (!fallback)
            throw;
        return std::nullopt;
    }
}

// For the answers that are not kept: the server's own error when it was tried.
template<class Ask>
auto KeptAnswersLookup::serverOnly(Ask ask) -> decltype(ask())
{
    if (!mayTryServer())
        throw unanswered(NotTried);
    return *fromServer(ask, false);
}

// A store that fails costs the family a message, not the answer.
template<class Keep>
void KeptAnswersLookup::keep(Keep keep)
{
    try {
        keep();
    } catch (const Error &) {
        ErrorReport::reportLater(std::current_exception());
    }
}

QStringList KeptAnswersLookup::titlesOfClass(const QString &classname)
{
    if (auto titles = fromServer([&] { return m_server->titlesOfClass(classname); })) {
        // Written after the window has painted them: the paint is a posted event of low
        // priority, which a queued call would go before.
        m_pendingClasses.insert(classname, *titles);
        if (!m_classWriter.isActive())
            m_classWriter.start();
        return *titles;
    }
    if (const auto pending = m_pendingClasses.constFind(classname); pending != m_pendingClasses.cend())
        return *pending;
    if (auto kept = m_store.keptClassTitles(classname))
        return *kept;
    throw unanswered(NoClassKept);
}

void KeptAnswersLookup::writeClassTitles()
{
    const QHash<QString, QStringList> pending = std::exchange(m_pendingClasses, {});
    for (auto it = pending.cbegin(); it != pending.cend(); ++it)
        ErrorReport::run([&] { m_store.keepClassTitles(it.key(), it.value()); });
}

TitleDetail KeptAnswersLookup::detailOf(const QString &title)
{
    return serverOnly([&] { return m_server->detailOf(title); });
}

QString KeptAnswersLookup::classNameOf(const QString &classid)
{
    return serverOnly([&] { return m_server->classNameOf(classid); });
}

QString KeptAnswersLookup::movieOf(const QString &title)
{
    if (auto flashurl = fromServer([&] { return m_server->movieOf(title); })) {
        keep([&] { m_store.keepMovie(title, *flashurl); });
        return *flashurl;
    }
    if (auto kept = m_store.keptMovie(title))
        return *kept;
    throw unanswered(NoTitleKept);
}

LinkedMovie KeptAnswersLookup::movieById(const QString &id)
{
    if (auto movie = fromServer([&] { return m_server->movieById(id); })) {
        keep([&] { m_store.keepLink(id, {movie->flashurl, movie->title}); });
        return *movie;
    }
    if (auto kept = m_store.keptLink(id))
        return {kept->flashurl, kept->title};
    throw unanswered(NoTitleKept);
}

QString KeptAnswersLookup::categoryOf(const QString &title)
{
    if (auto classname = fromServer([&] { return m_server->categoryOf(title); })) {
        keep([&] { m_store.keepCategory(title, *classname); });
        return *classname;
    }
    if (auto kept = m_store.keptCategory(title))
        return *kept;
    throw unanswered(NoCategoryKept);
}

QStringList KeptAnswersLookup::titlesLike(const QString &text)
{
    return serverOnly([&] { return m_server->titlesLike(text); });
}

void KeptAnswersLookup::close()
{
    m_server->close();
}

void KeptAnswersLookup::disconnect()
{
    m_server->disconnect();
}
