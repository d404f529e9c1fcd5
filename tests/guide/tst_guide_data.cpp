// The guide as the interface will ask it: what is on now, what comes next, a day's schedule; several
// guides merged; our channels found in a guide by identifier or name; guides kept on disk.

#include "GuideTestSupport.h"
#include "guide/GuideCache.h"
#include "guide/GuideMatcher.h"
#include "guide/XmltvParser.h"
#include "text/LocalizedText.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;
using namespace GuideTestSupport;

namespace {

// Channel "a": 10–11 Matí, 11–12 Migdia, 12–13 Tarda, nothing 13–14, 14–15 Nit; 11:30–11:45 Avís
// overlaps Migdia. Channel "b": nothing.
GuideData dayGuide()
{
    return XmltvParser::parse(
        document("<channel id=\"a\"><display-name>A</display-name></channel>"
                 "<channel id=\"b\"><display-name>B</display-name></channel>"
                 + programme("a", "20240301100000", "20240301110000", "Matí")
                 + programme("a", "20240301110000", "20240301120000", "Migdia")
                 + programme("a", "20240301113000", "20240301114500", "Avís")
                 + programme("a", "20240301120000", "20240301130000", "Tarda")
                 + programme("a", "20240301140000", "20240301150000", "Nit")),
        keepAll());
}

QString titleOf(const std::optional<GuideProgramme> &programme)
{
    return programme ? programme->title : u"—"_s;
}

GuideData guideOf(const QByteArray &body)
{
    return XmltvParser::parse(document(body), keepAll());
}

QDateTime at(const char *time)
{
    return QDateTime::fromSecsSinceEpoch(utc(time), Qt::UTC);
}

} // namespace

class TestGuideData : public QObject
{
    Q_OBJECT

private slots:
    void tellsWhatIsOnAndWhatFollows_data()
    {
        QTest::addColumn<QByteArray>("time");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QString>("next");
        QTest::newRow("before the guide") << QByteArray("20240301090000") << u"—"_s << u"Matí"_s;
        QTest::newRow("as the first starts") << QByteArray("20240301100000") << u"Matí"_s << u"Migdia"_s;
        QTest::newRow("the last second of the first") << QByteArray("20240301105959") << u"Matí"_s << u"Migdia"_s;
        QTest::newRow("as the second starts") << QByteArray("20240301110000") << u"Migdia"_s << u"Avís"_s;
        QTest::newRow("inside an overlap") << QByteArray("20240301114000") << u"Avís"_s << u"Tarda"_s;
        QTest::newRow("after the overlap") << QByteArray("20240301115000") << u"Migdia"_s << u"Tarda"_s;
        QTest::newRow("in a gap") << QByteArray("20240301133000") << u"—"_s << u"Nit"_s;
        QTest::newRow("during the last") << QByteArray("20240301143000") << u"Nit"_s << u"—"_s;
        QTest::newRow("after the guide") << QByteArray("20240301160000") << u"—"_s << u"—"_s;
    }

    void tellsWhatIsOnAndWhatFollows()
    {
        QFETCH(QByteArray, time);
        QFETCH(QString, now);
        QFETCH(QString, next);
        const GuideData guide = dayGuide();
        QCOMPARE(guide.channelId(0), u"a"_s);
        QCOMPARE(titleOf(guide.now(0, utc(time))), now);
        QCOMPARE(titleOf(guide.next(0, utc(time))), next);
        QCOMPARE(titleOf(guide.now(1, utc(time))), u"—"_s);
        QCOMPARE(titleOf(guide.next(1, utc(time))), u"—"_s);
    }

    void givesSchedules_data()
    {
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("the whole day") << QByteArray("20240301000000") << QByteArray("20240302000000")
                                       << QStringList({u"Matí"_s, u"Migdia"_s, u"Avís"_s, u"Tarda"_s, u"Nit"_s});
        QTest::newRow("from inside one") << QByteArray("20240301114000") << QByteArray("20240301130000")
                                         << QStringList({u"Migdia"_s, u"Avís"_s, u"Tarda"_s});
        QTest::newRow("ends as one starts") << QByteArray("20240301100000") << QByteArray("20240301110000")
                                            << QStringList(u"Matí"_s);
        QTest::newRow("a gap") << QByteArray("20240301130000") << QByteArray("20240301140000") << QStringList();
        QTest::newRow("the day before") << QByteArray("20240229000000") << QByteArray("20240301000000") << QStringList();
        QTest::newRow("backwards") << QByteArray("20240301150000") << QByteArray("20240301100000") << QStringList();
    }

    void givesSchedules()
    {
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QStringList, expected);
        QCOMPARE(titles(dayGuide().schedule(0, utc(from), utc(to))), expected);
    }

    void mergesGuides()
    {
        const GuideData first = guideOf("<channel id=\"a\"><display-name>A</display-name></channel>"
                                        + programme("a", "20240301100000", "20240301110000", "Matí")
                                        + programme("b", "20240301100000", "20240301110000", "Només B"));
        const GuideData second = guideOf("<channel id=\"a\"><display-name>A HD</display-name></channel>"
                                         + programme("a", "20240301110000", "20240301120000", "Migdia")
                                         + programme("a", "20240301100000", "20240301110000", "Matí")
                                         + programme("c", "20240301100000", "20240301110000", "Només C"));
        const GuideData merged = GuideData::merged({first, second});
        QCOMPARE(merged.channelCount(), 3);
        QCOMPARE(merged.channelId(0), u"a"_s);
        QCOMPARE(merged.displayNames(0), QStringList({u"A"_s, u"A HD"_s}));
        QCOMPARE(titles(merged.schedule(0, utc("20240301000000"), utc("20240302000000"))),
                 QStringList({u"Matí"_s, u"Migdia"_s}));
        QCOMPARE(merged.programmeCount(), 4);
        QCOMPARE(GuideData::merged({first}), first);
    }

    void matchesOurChannels_data()
    {
        QTest::addColumn<QString>("guideId");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected"); // the guide channel's id, or empty for none
        QTest::newRow("the same id") << u"TV3.cat"_s << u"Una altra cosa"_s << u"TV3.cat"_s;
        QTest::newRow("the id in another case") << u"tv3.CAT"_s << QString() << u"TV3.cat"_s;
        QTest::newRow("the exact id before another case") << u"tv3.cat"_s << QString() << u"tv3.cat"_s;
        QTest::newRow("the name, accents and case aside") << QString() << u"TELE PREMIERE"_s << u"tele1.fr"_s;
        QTest::newRow("the name with blanks around") << u"unknown"_s << u"  Télé   Première "_s << u"tele1.fr"_s;
        QTest::newRow("any display name") << QString() << u"La 1 HD"_s << u"la1.es"_s;
        QTest::newRow("the first of two with one name") << QString() << u"Esport"_s << u"esport.a"_s;
        QTest::newRow("an id the guide lacks, no name") << u"bbc1.uk"_s << QString() << QString();
        QTest::newRow("a name the guide lacks") << QString() << u"Canal Desconegut"_s << QString();
        QTest::newRow("part of a name is not enough") << QString() << u"Télé"_s << QString();
        QTest::newRow("nothing") << QString() << QString() << QString();
    }

    void matchesOurChannels()
    {
        QFETCH(QString, guideId);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        const GuideData guide = guideOf(
            "<channel id=\"TV3.cat\"><display-name>TV3</display-name></channel>"
            "<channel id=\"tv3.cat\"><display-name>TV3 (la de sempre)</display-name></channel>"
            "<channel id=\"tele1.fr\"><display-name>Télé Première</display-name></channel>"
            "<channel id=\"la1.es\"><display-name>La 1</display-name><display-name>La 1 HD</display-name></channel>"
            "<channel id=\"esport.a\"><display-name>ESPORT</display-name></channel>"
            "<channel id=\"esport.b\"><display-name>Esport</display-name></channel>");
        const GuideMatcher matcher(guide);
        const qsizetype found = matcher.match({guideId, LocalizedText::folded(name)});
        QCOMPARE(found == GuideMatcher::noMatch ? QString() : guide.channelId(found), expected);
        QCOMPARE(matcher.match(QList<GuideMatcher::Subject> {{guideId, LocalizedText::folded(name)}, {}}),
                 QList<qsizetype>({found, GuideMatcher::noMatch}));
    }

    void keepsGuidesOnDisk()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const GuideCache cache(folder.filePath(u"guide"_s));
        const QString source = u"http://user:secret@epg.example/xmltv.php?username=user&password=secret"_s;
        const GuideData guide = dayGuide();
        QVERIFY(cache.store(source, guide, at("20240301100000")));

        // One file, named by a digest: nothing of the address shows.
        const QStringList files = QDir(cache.folder()).entryList(QDir::Files);
        QCOMPARE(files, QStringList(QFileInfo(cache.filePath(source)).fileName()));
        QVERIFY(!files.front().contains(u"secret"_s) && !files.front().contains(u"epg"_s));
        QFile written(cache.filePath(source));
        QVERIFY(written.open(QIODevice::ReadOnly));
        QVERIFY(!written.readAll().contains("secret"));

        QVERIFY(!cache.load(u"http://epg.example/another.xml"_s));
        // Stale once twelve hours have passed since it was written, not a second before.
        const std::optional<GuideCache::Entry> kept = cache.load(source);
        QVERIFY(kept);
        QVERIFY(!kept->isStale(at("20240301220000")));
        QVERIFY(kept->isStale(at("20240301220001")));
    }

    void dropsDamagedFiles_data()
    {
        QTest::addColumn<int>("damage");
        QTest::newRow("cut in half") << 0;
        QTest::newRow("one byte changed in the guide") << 1;
        QTest::newRow("another version") << 2;
        QTest::newRow("not a guide file") << 3;
        QTest::newRow("empty") << 4;
        QTest::newRow("a byte more") << 5;
    }

    void dropsDamagedFiles()
    {
        QFETCH(int, damage);
        QTemporaryDir folder;
        const GuideCache cache(folder.path());
        const QString source = u"http://epg.example/a.xml"_s;
        QVERIFY(cache.store(source, dayGuide(), at("20240301100000")));
        QFile file(cache.filePath(source));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray bytes = file.readAll();
        file.close();
        switch (damage) {
        case 0: bytes.truncate(bytes.size() / 2); break;
        case 1: bytes[bytes.size() - 40] = char(bytes[bytes.size() - 40] ^ 0x20); break;
        case 2: bytes[7] = char(bytes[7] + 1); break;
        case 3: bytes = "<tv></tv>"; break;
        case 4: bytes.clear(); break;
        case 5: bytes.append('\0'); break;
        }
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();

        QVERIFY(!cache.load(source));
        QVERIFY(!QFile::exists(cache.filePath(source)));
        // Written again, it reads back.
        QVERIFY(cache.store(source, dayGuide(), at("20240301100000")));
        QCOMPARE(cache.load(source)->guide, dayGuide());
    }

    void refusesBytesThatAreNotAGuide()
    {
        const QByteArray bytes = dayGuide().serialized();
        QVERIFY(GuideData::fromSerialized(bytes));
        // Every cut, and a programme moved out of order, is refused rather than trusted.
        for (qsizetype length = 0; length < bytes.size(); length += 7)
            QVERIFY2(!GuideData::fromSerialized(QByteArrayView(bytes).first(length)), qPrintable(QString::number(length)));
        QByteArray swapped = bytes;
        const QByteArray ten = QByteArray::fromHex("0000000065e1a720"); // 2024-03-01 10:00 as stored
        const QByteArray eleven = QByteArray::fromHex("0000000065e1b530");
        const qsizetype first = swapped.indexOf(ten);
        QVERIFY(first > 0);
        swapped.replace(first, 8, QByteArray::fromHex("0000000065e1c340")); // 12:00: after its successor
        QVERIFY(swapped.indexOf(eleven) > first);
        QVERIFY(!GuideData::fromSerialized(swapped));
    }
};

QTEST_GUILESS_MAIN(TestGuideData)
#include "tst_guide_data.moc"
