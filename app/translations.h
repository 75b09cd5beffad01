#pragma once

class QCoreApplication;

#include <QStringList>

// The interface's language, chosen once at start-up from the user's languages, most wanted
// first (QLocale::system().uiLanguages(): LANGUAGE, then LANG): the first that is Chinese, the
// language of the texts in the code, or that has a translation. Qt's own dialogs follow the
// same choice. With none of them, the Chinese texts. Called again, it replaces the choice made
// before; windows built before keep their texts.
namespace Translations {

void install(QCoreApplication &app, const QStringList &languages);

} // namespace Translations
