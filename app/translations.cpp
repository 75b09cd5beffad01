#include "translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace Translations {
namespace {

const QString Installed = QStringLiteral("interfaceLanguage");

bool load(QCoreApplication &app, const QLocale &language, const QString &name, const QString &folder)
{
    auto *translator = new QTranslator(&app);
    translator->setObjectName(Installed);
    if (translator->load(language, name, QStringLiteral("_"), folder) && app.installTranslator(translator))
        return true;
    delete translator;
    return false;
}

} // namespace

// QTranslator::load(QLocale::system()) would take the first of the user's languages that has a
// file, so "zh_CN:en" would give English: Chinese has none, being the source.
void install(QCoreApplication &app, const QStringList &languages)
{
    const QList<QTranslator *> before = app.findChildren<QTranslator *>(Installed, Qt::FindDirectChildrenOnly);
    for (QTranslator *translator : before) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
    for (const QString &name : languages) {
        const QLocale language(name);
        const bool source = language.language() == QLocale::Chinese;
        if (!source && !load(app, language, QStringLiteral("zirrabee"), QStringLiteral(":/i18n")))
            continue;
        load(app, language, QStringLiteral("qtbase"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
        return;
    }
}

} // namespace Translations
