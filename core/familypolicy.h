#pragma once

#include "core/familysettings.h"

#include <QString>
#include <QStringList>

// The administrator's controls for every account: zirrabee/policy.ini in the system
// configuration folders ($XDG_CONFIG_DIRS, /etc/xdg by default), group [family], keys
// DailyMinutes (integer), Bedtime (HH:MM-HH:MM), ApprovedCategories (tree captions,
// comma-separated), Search (true/false) and MovieStoreMB (the cap on the movies kept on this
// machine, whole MB). A key set there wins over the parents' window.
namespace FamilyPolicy {

// The first policy file found in the system configuration folders; "" when there is none.
QString path();

// The [family] group of the file at path; a missing file sets nothing. A malformed value (a
// number out of range or not whole, a bad time, an unknown category, a word other than true or false) leaves
// its control unset and adds one line naming the key and the value to warnings.
FamilySettings read(const QString &path, QStringList *warnings = nullptr);

// read(path()), each warning logged once with qWarning.
FamilySettings load();

} // namespace FamilyPolicy
