/*
 * Defines the eight catalogue statements, each a fixed text, a closing part and a value kind, and
 * turns each into a prepared text with one placeholder.
 */
#include "catalogue/statements.h"

using namespace Qt::StringLiterals;

// The texts are the site's own, doubled and missing blanks included.
namespace Statements {
const Statement ClassIdByName{"ClassIdByName",
    u"SELECT `classid`  FROM`morrowick_enewsclass` where classname='"_s, u"'"_s, Statement::Text};
const Statement TitlesByClass{"TitlesByClass",
    u"SELECT `title` FROM`morrowick_ecms_game` WHERE classid= "_s, QString(), Statement::Number};
const Statement TitlesLike{"TitlesLike",
    u"SELECT `title` FROM`morrowick_ecms_game` where    title  like '"_s, u"'"_s, Statement::Text};
const Statement FlashUrlByTitle{"FlashUrlByTitle",
    u"SELECT `flashurl`  FROM`morrowick_ecms_game` WHERE title='"_s, u"'"_s, Statement::Text};
const Statement DetailByTitle{"DetailByTitle",
    u"SELECT `id`,`flashurl`,`classid`  FROM`morrowick_ecms_game` WHERE title='"_s, u"'"_s, Statement::Text};
const Statement ClassNameById{"ClassNameById",
    u"SELECT `classname` FROM`morrowick_enewsclass` where classid="_s, QString(), Statement::Number};
const Statement MovieById{"MovieById",
    u"SELECT`flashurl`,`title` FROM`morrowick_ecms_game` WHERE id= "_s, QString(), Statement::Number};
// Ours, for the parents' approved categories: the class of the title's first row, one row at most.
const Statement ClassNameByTitle{"ClassNameByTitle",
    u"SELECT `classname` FROM `morrowick_ecms_game` LEFT JOIN `morrowick_enewsclass` USING (`classid`) WHERE `title`='"_s,
    u"' LIMIT 1"_s, Statement::Text};
}

QString Statement::preparedText() const
{
    // TitlesByClass gives "...WHERE classid= ?"; afterValue is empty there.
    if (kind == Number)
        return fixedText + u'?' + afterValue;
    const auto quote = u'\'';
    // Only one quote is taken from each side. ClassNameByTitle's "...`title`='" and "' LIMIT 1"
    // become "...`title`=? LIMIT 1". A side without a quote is kept as it is.
    const QString before = fixedText.endsWith(quote) ? fixedText.chopped(1) : fixedText;
    const QString after = afterValue.startsWith(quote) ? afterValue.mid(1) : afterValue;
    return before + u'?' + after;
}
