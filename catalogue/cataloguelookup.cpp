/*
 * Answers each TitleLookup call by running statements on the one shared UniQuery through
 * CatalogueQuery: assign with a value, open, read a column, and usually close. titlesOfClass
 * chains two statements: it turns the class name into a classid, then lists that class's titles.
 * Since every method reuses the same query, a result one call leaves open is discarded by the next
 * call's assignment or Close().
 */
#include "catalogue/cataloguelookup.h"

#include "catalogue/cataloguequery.h"
#include "catalogue/statements.h"

namespace {
// Column names the results are read by, shared by the methods that read the same column.
const QString classidField = QStringLiteral("classid");
const QString titleField = QStringLiteral("title");
const QString flashurlField = QStringLiteral("flashurl");
}

// The query is built on the connection member, which the header declares first, so the connection
// already exists when the query is made.
CatalogueLookup::CatalogueLookup(const CatalogueSettings &settings)
    : UniConnection1(settings)
    , UniQuery1(UniConnection1)
{
}

QStringList CatalogueLookup::titlesOfClass(const QString &classname)
{
    CatalogueQuery::open(UniQuery1, Statements::ClassIdByName, classname);
    const QString classid = CatalogueQuery::firstValue(UniQuery1, classidField);
    // An unknown class name gives no classid, so no TitlesByClass statement is run and the list is
    // empty; the first result stays open for the next assignment to discard.
    if (classid.isEmpty())
        return {};
    // Frees the classid result before the same query is reassigned to the titles statement.
    UniQuery1.Close();
    CatalogueQuery::open(UniQuery1, Statements::TitlesByClass, classid);
    const QStringList titles = CatalogueQuery::allValues(UniQuery1, titleField);
    UniQuery1.Close();
    return titles;
}

TitleDetail CatalogueLookup::detailOf(const QString &title)
{
    CatalogueQuery::open(UniQuery1, Statements::DetailByTitle, title);
    // Moves to the first row so that both fields come from the same row.
    UniQuery1.First();
    TitleDetail detail{UniQuery1.FindField(QStringLiteral("id")).AsString(),
                       UniQuery1.FindField(classidField).AsString()};
    UniQuery1.Close();
    return detail;
}

QString CatalogueLookup::classNameOf(const QString &classid)
{
    CatalogueQuery::open(UniQuery1, Statements::ClassNameById, classid);
    const QString classname = CatalogueQuery::firstValue(UniQuery1, QStringLiteral("classname"));
    UniQuery1.Close();
    return classname;
}

QString CatalogueLookup::movieOf(const QString &title)
{
    // Assigning the statement closes the result an earlier use left open.
    CatalogueQuery::open(UniQuery1, Statements::FlashUrlByTitle, title);
    // Nothing calls First() or Close() here: the field is read at the row where Open left the
    // query, and the result stays open until the next statement's assignment.
    return UniQuery1.FindField(flashurlField).AsString();
}

LinkedMovie CatalogueLookup::movieById(const QString &id)
{
    // Closes explicitly even though the assignment would discard the result; the movie's result is
    // then left open after its fields are read.
    UniQuery1.Close();
    CatalogueQuery::open(UniQuery1, Statements::MovieById, id);
    UniQuery1.First();
    LinkedMovie movie;
    movie.flashurl = UniQuery1.FindField(flashurlField).AsString();
    movie.title = UniQuery1.FindField(titleField).AsString();
    return movie;
}

QString CatalogueLookup::categoryOf(const QString &title)
{
    CatalogueQuery::open(UniQuery1, Statements::ClassNameByTitle, title);
    const QString classname = CatalogueQuery::firstValue(UniQuery1, QStringLiteral("classname"));
    UniQuery1.Close();
    return classname;
}

QStringList CatalogueLookup::titlesLike(const QString &text)
{
    CatalogueQuery::open(UniQuery1, Statements::TitlesLike, text);
    const QStringList titles = CatalogueQuery::allValues(UniQuery1, titleField);
    UniQuery1.Close();
    return titles;
}

void CatalogueLookup::close()
{
    UniQuery1.Close();
}

// The query is closed before the connection it runs on is dropped.
void CatalogueLookup::disconnect()
{
    UniQuery1.Close();
    UniConnection1.Disconnect();
}
