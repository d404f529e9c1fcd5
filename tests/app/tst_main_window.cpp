// The main window as the user meets it: the real QML on the real library model, against the local
// provider over the loopback interface, with a preferences file and a keychain of the test's own.
// Screenshots go to the test's build folder (screenshots/).

#include "CommandLine.h"
#include "DemoWindow.h"
#include "PlatformTextSingleton.h"
#include "ProviderGuide.h"
#include "ProviderServer.h"
#include "models/ChannelCategoriesModel.h"
#include "models/ChannelListModel.h"
#include "models/LibraryModel.h"
#include "models/ProgrammeGuide.h"

#include <QDateTime>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class tst_MainWindow : public QObject
{
    Q_OBJECT

private:
    DemoWindow m_window;
    const ProviderServer &provider() const { return m_window.provider.server(); }
    std::unique_ptr<LibraryModel> &m_model = m_window.model;
    WindowDriver &m_ui = m_window.ui;

    QString playlistAddress() const { return provider().url(u"/playlist.m3u"_s).toString(); }

    QQuickItem *editorField(const QString &name) const
    {
        return m_ui.item(name)->property("field").value<QQuickItem *>();
    }

    // Opens the editor from the header, fills it and presses the primary button.
    void fillEditor(const QString &kind, const QString &name, const QString &address, const QString &username,
                    const QString &password)
    {
        if (!m_model->editingSource().has_value())
            m_ui.click(m_ui.item(u"headerAddSource"_s));
        QTRY_VERIFY(m_ui.isOpen(u"sourceEditor"_s));
        m_ui.click(m_ui.item(u"kind_"_s + kind));
        m_ui.type(editorField(u"nameField"_s), name);
        m_ui.type(editorField(u"addressField"_s), address);
        m_ui.type(editorField(u"usernameField"_s), username);
        m_ui.type(editorField(u"passwordField"_s), password);
    }

    QList<QQuickItem *> channelRows() const
    {
        QList<QQuickItem *> rows;
        auto *view = m_ui.item(u"channelView"_s);
        const auto contentItem = view->property("contentItem").value<QQuickItem *>();
        for (QQuickItem *child : contentItem->childItems()) {
            if (child->isVisible() && child->property("channelID").isValid())
                rows.append(child);
        }
        return rows;
    }

private Q_SLOTS:
    void initTestCase()
    {
        ProviderOptions options;
        options.liveChannels = 40;
        options.categories = 3;
        options.movies = 2;
        options.series = 1;
        QVERIFY2(m_window.startProvider(options), qPrintable(provider().errorString()));
    }

    void init() { QVERIFY(m_window.open(u"test.quenvo.mainwindow"_s)); }
    void cleanup() { m_window.finish(); }

    // The welcome, then the editor it opens: what is typed reaches the model's rules for either kind
    // (the rules are the model's, tst_library_model) and their message shows under the fields; the
    // kind changes labels but keeps the texts. Then a failed load keeps the editor open, a cancelled
    // check stores nothing, and a connection saved is there at the next start.
    void firstStartShowsTheWelcomeAndTheEditor()
    {
        QCOMPARE(m_ui.window()->title(), u"Quenvo"_s);
        QCOMPARE(m_ui.window()->size(), QSize(1240, 780));
        QCOMPARE(m_ui.window()->minimumSize(), QSize(1000, 650));
        QVERIFY(m_ui.isShown(u"welcomeView"_s));
        QVERIFY(!m_ui.isShown(u"liveView"_s));
        QVERIFY(!m_ui.isShown(u"noticeBanner"_s));
        QCOMPARE(m_ui.text(u"headerTitle"_s), u"TV en directe"_s);
        QCOMPARE(m_ui.text(u"headerSubtitle"_s), u"Tot el que vols veure, en un sol lloc."_s);
        // The version and the system; the command key as the platform writes it.
        const QString version = m_ui.text(u"versionLine"_s);
#if defined(Q_OS_MACOS)
        QVERIFY2(version.startsWith(u"0.1.0 · "_s), qPrintable(version));
        const QString refresh = u"Actualitza la llista · "_s + PlatformTextSingleton::shortcut(u"R"_s);
#else
        QVERIFY2(
            QRegularExpression(u"^0\\.1\\.0 · Linux \\S+$"_s).match(version).hasMatch(), qPrintable(version));
        const QString refresh = u"Actualitza la llista · Ctrl+R"_s;
#endif
        QCOMPARE(m_ui.item(u"refreshButton"_s)->property("toolTipText").toString(), refresh);
        QCOMPARE(WindowDriver::accessibleName(m_ui.item(u"refreshButton"_s)), m_ui.item(u"refreshButton"_s)->property("toolTipText").toString());
        QCOMPARE(m_ui.text(u"storageTitle"_s), u"Desat al teu "_s + PlatformTextSingleton::computer());
        QVERIFY(m_ui.saveScreenshot(u"welcome"_s));

        m_ui.click(m_ui.item(u"welcomeAddSource"_s));
        QVERIFY(m_model->editingSource().has_value());
        QTRY_VERIFY(m_ui.isOpen(u"sourceEditor"_s));
        QCOMPARE(m_ui.text(u"connectButton"_s), u"Connecta i desa"_s);
        QCOMPARE(editorField(u"nameField"_s)->property("text").toString(), QString());
        QVERIFY(m_ui.saveScreenshot(u"editor"_s));

        fillEditor(u"m3u"_s, u"   "_s, u"https://proveidor.example/llista.m3u"_s, QString(), QString());
        QVERIFY(!m_ui.isShown(u"editorError"_s));
        // Return stands for the primary button.
        QTest::keyClick(m_ui.window(), Qt::Key_Return);
        QCOMPARE(m_ui.text(u"editorError"_s), u"Posa un nom a la llista."_s);
        QVERIFY(m_ui.isShown(u"editorError"_s));

        fillEditor(u"m3u"_s, u"Llista"_s, u"HTTP://proveidor.example/llista.m3u"_s, u"jo"_s, QString());
        QCOMPARE(m_ui.item(u"addressField"_s)->property("label").toString(), u"URL M3U"_s);
        QCOMPARE(editorField(u"usernameField"_s)->property("placeholderText").toString(), u"Opcional · HTTP Basic"_s);
        QVERIFY(m_ui.text(u"kindHelp"_s).startsWith(u"Les credencials HTTP Basic"_s));
        // A scheme typed in capitals is still plain HTTP.
        QVERIFY(m_ui.isShown(u"httpWarning"_s));
        m_ui.click(m_ui.item(u"kind_xtream"_s));
        QCOMPARE(m_ui.item(u"addressField"_s)->property("label").toString(), u"Servidor"_s);
        QCOMPARE(editorField(u"usernameField"_s)->property("placeholderText").toString(), u"Usuari del servidor"_s);
        QVERIFY(m_ui.text(u"kindHelp"_s).startsWith(u"Adreça base del servidor"_s));
        QCOMPARE(editorField(u"nameField"_s)->property("text").toString(), u"Llista"_s);
        QCOMPARE(editorField(u"usernameField"_s)->property("text").toString(), u"jo"_s);
        m_ui.type(editorField(u"addressField"_s), u"https://servidor.example:8080"_s);
        QVERIFY(!m_ui.isShown(u"httpWarning"_s));

        m_ui.type(editorField(u"usernameField"_s), QString());
        QTest::keyClick(m_ui.window(), Qt::Key_Return);
        QCOMPARE(m_ui.text(u"editorError"_s), u"Indica l’usuari i la contrasenya del servidor."_s);
        QVERIFY(!m_model->isLoading());
        QVERIFY(m_model->editingSource().has_value());
        QVERIFY(m_model->allSources().isEmpty());

        m_ui.click(m_ui.item(u"cancelButton"_s));
        QVERIFY(!m_model->editingSource().has_value());
        QTRY_VERIFY(!m_ui.object(u"sourceEditor"_s)->property("visible").toBool());

        // A failed load keeps the editor open.
        fillEditor(
            u"m3u"_s, u"No hi és"_s, provider().url(u"/no-such-list.m3u"_s).toString(), QString(), QString());
        m_ui.click(m_ui.item(u"saveSwitch"_s));
        m_ui.click(m_ui.item(u"connectButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->notice().value_or(QString()).isEmpty(), 20000);
        QVERIFY(m_model->editingSource().has_value());
        QVERIFY(m_ui.object(u"sourceEditor"_s)->property("visible").toBool());
        QCOMPARE(m_ui.text(u"editorError"_s), *m_model->notice());
        QVERIFY(m_ui.saveScreenshot(u"editor-failed"_s));
        m_ui.click(m_ui.item(u"cancelButton"_s));
        QVERIFY(!m_model->editingSource().has_value());
        // The banner keeps the message, with "Reintenta".
        QVERIFY(m_ui.isShown(u"noticeBanner"_s));
        QCOMPARE(m_ui.text(u"noticeText"_s), *m_model->notice());
        QVERIFY(m_model->allSources().isEmpty());

        // Cancelled while the connection is checked: nothing is stored.
        fillEditor(u"m3u"_s, u"A mig camí"_s, playlistAddress(), QString(), QString());
        m_ui.click(m_ui.item(u"connectButton"_s));
        QVERIFY(m_model->isLoading());
        QCOMPARE(m_ui.text(u"connectButton"_s), u"Comprovant la connexió…"_s);
        // Only "Cancel·la" closes the sheet while the connection is checked.
        QCOMPARE(m_ui.object(u"sourceEditor"_s)->property("closePolicy").toInt(), 0);
        m_ui.click(m_ui.item(u"cancelButton"_s));
        QVERIFY(!m_model->isLoading());
        QVERIFY(!m_model->editingSource().has_value());
        QTRY_VERIFY(!m_ui.isOpen(u"sourceEditor"_s));
        // The abandoned check's answer is dropped: nothing appears.
        QVERIFY(!QTest::qWaitFor(
            [&] { return !m_model->allSources().isEmpty() || m_model->channelCount() > 0; }, 3000));
        QVERIFY(m_ui.isShown(u"welcomeView"_s));

        // Connected and saved: stored in the keychain, where the next start finds it and opens it.
        fillEditor(u"m3u"_s, u"Desada"_s, playlistAddress(), QString(), QString());
        m_ui.click(m_ui.item(u"connectButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->editingSource().has_value(), 20000);
        QCOMPARE(m_model->sources().size(), 1);
        QVERIFY(m_model->temporarySources().isEmpty());
        QCOMPARE(m_ui.text(u"connectionCaption"_s), u"M3U"_s);
        QCOMPARE(m_ui.text(u"storageNote"_s),
            u"Connexions protegides amb el "_s + PlatformTextSingleton::keychain() + u"."_s);

        QVERIFY(m_window.restart(u"test.quenvo.mainwindow"_s));
        QCOMPARE(m_model->sources().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_model->channelCount() > 0, 20000);
        QVERIFY(!m_ui.isShown(u"welcomeView"_s));
        m_model->remove(m_model->sources().constFirst());
        QTRY_VERIFY(m_model->sources().isEmpty());
    }

    // A session connection: its channels and guide, searched, filtered by category, a channel
    // starred; then edited from its menu and removed.
    void connectingWithoutSavingKeepsASessionConnection()
    {
        fillEditor(u"m3u"_s, u"  Proves locals  "_s, u" "_s + playlistAddress() + u"  "_s, QString(), QString());
        QVERIFY(!m_ui.isShown(u"memoryNote"_s));
        m_ui.click(m_ui.item(u"saveSwitch"_s));
        QVERIFY(m_ui.isShown(u"memoryNote"_s));
        QCOMPARE(m_ui.text(u"connectButton"_s), u"Connecta sense desar"_s);
        m_ui.click(m_ui.item(u"connectButton"_s));
        // The fields show what is stored: the trimmed texts.
        QCOMPARE(editorField(u"nameField"_s)->property("text").toString(), u"Proves locals"_s);
        QCOMPARE(editorField(u"addressField"_s)->property("text").toString(), playlistAddress());

        QTRY_VERIFY_WITH_TIMEOUT(!m_model->editingSource().has_value(), 20000);
        QTRY_VERIFY(!m_ui.object(u"sourceEditor"_s)->property("visible").toBool());
        QVERIFY(m_model->sources().isEmpty());
        QCOMPARE(m_model->temporarySources().size(), 1);
        QCOMPARE(m_model->temporarySources().constFirst().name, u"Proves locals"_s);
        QCOMPARE(m_model->activeID(), std::optional<QUuid>(m_model->temporarySources().constFirst().id));

        QVERIFY(m_ui.isShown(u"liveView"_s));
        QCOMPARE(m_ui.text(u"headerSubtitle"_s), u"Proves locals"_s);
        QCOMPARE(m_ui.text(u"connectionCaption"_s), u"Sessió temporal"_s);
        QCOMPARE(m_ui.text(u"storageTitle"_s), u"Sessió temporal"_s);
        QCOMPARE(m_ui.text(u"storageNote"_s), u"Aquesta connexió es manté només en memòria."_s);
        const ProviderCatalog &catalog = provider().catalog();
        QTRY_COMPARE(
            m_ui.text(u"channelCount"_s), QString::number(catalog.liveChannelCount()) + u" CANALS"_s);

        // The list's guide arrives: the top row shows what is on now; the logos come with it.
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->guide()->loading(), 20000);
        const QString onNow = ProviderGuide(catalog).programmeAt(0, QDateTime::currentSecsSinceEpoch()).title;
        const auto topRowLine = [this] {
            QQuickItem *top = nullptr;
            for (QQuickItem *line : m_ui.findAll(u"channelNowTitle"_s)) {
                if (line->isVisible() && (!top || line->mapToScene({}).y() < top->mapToScene({}).y()))
                    top = line;
            }
            return top ? top->property("text").toString() : QString();
        };
        QTRY_COMPARE(topRowLine(), onNow);
        QTRY_VERIFY_WITH_TIMEOUT(!m_ui.findAll(u"channelLogoImage"_s).isEmpty()
                && m_ui.findAll(u"channelLogoImage"_s).constFirst()->isVisible(), 10000);
        QVERIFY(m_ui.saveScreenshot(u"channels"_s));

        // One channel by its full name: one that no other channel's name contains.
        QString name;
        for (int index = 0; index < catalog.liveChannelCount() && name.isEmpty(); ++index) {
            const QString candidate = catalog.liveChannelName(index);
            int containing = 0;
            for (int other = 0; other < catalog.liveChannelCount(); ++other)
                containing += catalog.liveChannelName(other).contains(candidate, Qt::CaseInsensitive) ? 1 : 0;
            if (containing == 1)
                name = candidate;
        }
        QVERIFY(!name.isEmpty());
        m_ui.type(m_ui.item(u"searchField"_s), name);
        QCOMPARE(m_model->search(), name);
        QCOMPARE(m_model->filteredChannels()->count(), 1);
        QCOMPARE(m_ui.text(u"channelCount"_s), u"1 CANAL"_s);
        QVERIFY(!m_ui.isShown(u"noChannels"_s));
        QTRY_COMPARE(channelRows().size(), 1);
        QCOMPARE(channelRows().constFirst()->property("name").toString(), name);

        m_ui.type(m_ui.item(u"searchField"_s), u"cap canal es diu així"_s);
        QCOMPARE(m_ui.text(u"channelCount"_s), u"0 CANALS"_s);
        QVERIFY(m_ui.isShown(u"noChannels"_s));
        QVERIFY(m_ui.saveScreenshot(u"no-channels"_s));

        m_ui.type(m_ui.item(u"searchField"_s), QString());
        QCOMPARE(m_model->search(), QString());

        // The picker: "Totes les categories", then the groups in the model's order.
        QQuickItem *picker = m_ui.item(u"categoryPicker"_s);
        const ChannelCategoriesModel *categories = m_model->categories();
        QVERIFY(categories->rowCount() > 1);
        QTRY_COMPARE(picker->property("count").toInt(), categories->rowCount() + 1);
        QCOMPARE(picker->property("currentText").toString(), u"Totes les categories"_s);
        picker->forceActiveFocus();
        QTest::keyClick(m_ui.window(), Qt::Key_Down);
        const QModelIndex first = categories->index(0);
        const QString group = first.data(ChannelCategoriesModel::NameRole).toString();
        const int inGroup = first.data(ChannelCategoriesModel::ChannelCountRole).toInt();
        QCOMPARE(m_model->category(), std::optional<QString>(group));
        QCOMPARE(picker->property("currentText").toString(), group);
        QCOMPARE(m_ui.text(u"channelCount"_s), inGroup == 1 ? u"1 CANAL"_s : QString::number(inGroup) + u" CANALS"_s);
        for (QQuickItem *row : channelRows())
            QCOMPARE(row->property("group").toString(), group);

        QTest::keyClick(m_ui.window(), Qt::Key_Up);
        QCOMPARE(m_model->category(), std::nullopt);
        QCOMPARE(m_ui.text(u"channelCount"_s), QString::number(catalog.liveChannelCount()) + u" CANALS"_s);

        // The open picker, for the screenshot.
        QTest::keyClick(m_ui.window(), Qt::Key_Space);
        QObject *pickerPopup = picker->property("popup").value<QObject *>();
        QTRY_VERIFY(pickerPopup->property("opened").toBool());
        QVERIFY(m_ui.saveScreenshot(u"category-picker"_s));
        QTest::keyClick(m_ui.window(), Qt::Key_Escape);
        QTRY_VERIFY(!pickerPopup->property("visible").toBool());
        QCOMPARE(m_model->category(), std::nullopt);

        // The star marks a favourite and takes it away.
        QTRY_VERIFY(!channelRows().isEmpty());
        QQuickItem *row = channelRows().constFirst();
        QQuickItem *star = m_ui.find(u"channelStarButton"_s, row);
        const QString starred = row->property("name").toString();
        QCOMPARE(star->property("toolTipText").toString(), u"Afegeix a favorits"_s);
        QCOMPARE(WindowDriver::accessibleName(star), u"Afegeix a favorits: "_s + starred);
        m_ui.click(star);
        QCOMPARE(m_model->favoriteCount(), 1);
        QTRY_COMPARE(star->property("toolTipText").toString(), u"Treu de favorits"_s);
        QCOMPARE(star->property("iconName").toString(), u"star.fill"_s);
        QCOMPARE(WindowDriver::accessibleName(star), u"Treu de favorits: "_s + starred);
        m_ui.click(star);
        QCOMPARE(m_model->favoriteCount(), 0);
        QTRY_COMPARE(star->property("iconName").toString(), u"star"_s);

        // The connection's menu opens the editor on it, and its removal asks first.
        QTRY_VERIFY(m_ui.isShown(u"connectionOptions"_s) && m_ui.item(u"connectionList"_s)->height() >= 40);
        const std::optional<QUuid> active = m_model->activeID();
        QCOMPARE(
            WindowDriver::accessibleName(m_ui.item(u"connectionOptions"_s)), u"Opcions de Proves locals"_s);
        const auto choose = [this](const QString &command, const QString &opens) {
            m_ui.click(m_ui.item(u"connectionOptions"_s));
            QTRY_VERIFY(m_ui.isOpen(u"connectionMenu"_s));
            QVERIFY(m_ui.saveScreenshot(u"connection-menu"_s));
            m_ui.click(m_ui.item(command));
            QTRY_VERIFY(m_ui.isOpen(opens));
        };

        choose(u"editConnectionItem"_s, u"sourceEditor"_s);
        QCOMPARE(m_model->editingSource()->id, m_model->temporarySources().constFirst().id);
        QCOMPARE(editorField(u"nameField"_s)->property("text").toString(), u"Proves locals"_s);
        QCOMPARE(editorField(u"addressField"_s)->property("text").toString(), playlistAddress());
        // Every opening starts with saving on and no message.
        QCOMPARE(m_ui.text(u"connectButton"_s), u"Connecta i desa"_s);
        QVERIFY(!m_ui.isShown(u"editorError"_s));
        QTest::keyClick(m_ui.window(), Qt::Key_Escape);
        QVERIFY(!m_model->editingSource().has_value());
        QTRY_VERIFY(!m_ui.isOpen(u"sourceEditor"_s));

        choose(u"removeConnectionItem"_s, u"removeSourceDialog"_s);
        QCOMPARE(m_ui.text(u"confirmRemoval"_s), u"Elimina «Proves locals»"_s);
        QVERIFY(m_ui.saveScreenshot(u"removal"_s));
        m_ui.click(m_ui.item(u"cancelRemoval"_s));
        QTRY_VERIFY(!m_ui.isOpen(u"removeSourceDialog"_s));
        QCOMPARE(m_model->allSources().size(), 1);
        QCOMPARE(m_model->activeID(), active);
        QVERIFY(m_model->channelCount() > 0);

        choose(u"removeConnectionItem"_s, u"removeSourceDialog"_s);
        m_ui.click(m_ui.item(u"confirmRemoval"_s));
        QTRY_VERIFY(!m_ui.isOpen(u"removeSourceDialog"_s));
        QTRY_VERIFY(m_model->allSources().isEmpty());
        QTRY_VERIFY(m_ui.isShown(u"welcomeView"_s));
    }

    // The menu commands follow the model; closing the window stops the playback and the loading.
    void menuCommandsFollowTheModel()
    {
        QObject *add = m_ui.object(u"addSourceAction"_s);
        QObject *refresh = m_ui.object(u"refreshAction"_s);
        QObject *toggle = m_ui.object(u"togglePlaybackAction"_s);
        QObject *stop = m_ui.object(u"stopAction"_s);
        QObject *fullScreen = m_ui.object(u"fullScreenAction"_s);
        QVERIFY(add && refresh && toggle && stop && fullScreen);
        QCOMPARE(add->property("text").toString(), u"Afegeix una llista…"_s);

        // Nothing playing: the playback commands are off.
        QVERIFY(add->property("enabled").toBool());
        QVERIFY(refresh->property("enabled").toBool());
        QVERIFY(!toggle->property("enabled").toBool());
        QVERIFY(!stop->property("enabled").toBool());
        QVERIFY(!fullScreen->property("enabled").toBool());
        QCOMPARE(fullScreen->property("text").toString(), u"Vídeo a pantalla completa"_s);

        // ⌘N opens the editor on a new M3U connection, each time with a new identifier.
        QTest::keyClick(m_ui.window(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(m_model->editingSource().has_value());
        const QUuid first = m_model->editingSource()->id;
        QCOMPARE(m_model->editingSource()->kind, PlaylistSource::Kind::m3u);
        QTRY_VERIFY(m_ui.isOpen(u"sourceEditor"_s));
        m_ui.type(editorField(u"nameField"_s), u"A mitges"_s);
        // Again while the editor is open: a new connection, and the fields start over.
        QTest::keyClick(m_ui.window(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(m_model->editingSource().has_value());
        QVERIFY(m_model->editingSource()->id != first);
        QCOMPARE(editorField(u"nameField"_s)->property("text").toString(), QString());

        // While a list loads, "Actualitza" is off.
        fillEditor(u"m3u"_s, u"Proves"_s, playlistAddress(), QString(), QString());
        m_ui.click(m_ui.item(u"saveSwitch"_s));
        m_ui.click(m_ui.item(u"connectButton"_s));
        QVERIFY(m_model->isLoading());
        QVERIFY(!refresh->property("enabled").toBool());
        QVERIFY(m_ui.isShown(u"connectProgress"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isLoading(), 20000);
        QVERIFY(refresh->property("enabled").toBool());

        // A channel chosen: every playback command is on.
        QTRY_VERIFY(!channelRows().isEmpty());
        m_ui.click(m_ui.find(u"channelPlayButton"_s, channelRows().constFirst()));
        QVERIFY(m_model->currentChannel().has_value());
        QVERIFY(toggle->property("enabled").toBool());
        QVERIFY(stop->property("enabled").toBool());
        QVERIFY(fullScreen->property("enabled").toBool());

        // ⌃⌘F enters full screen and leaves it again; the item's title follows.
        QTest::keyClick(m_ui.window(), Qt::Key_F, Qt::ControlModifier | Qt::MetaModifier);
        QVERIFY(m_model->videoFullScreen());
        QCOMPARE(fullScreen->property("text").toString(), u"Surt de pantalla completa"_s);
        QMetaObject::invokeMethod(fullScreen, "trigger");
        QVERIFY(!m_model->videoFullScreen());
        QCOMPARE(fullScreen->property("text").toString(), u"Vídeo a pantalla completa"_s);

        QMetaObject::invokeMethod(stop, "trigger");
        QVERIFY(!m_model->currentChannel().has_value());
        QVERIFY(!toggle->property("enabled").toBool());

        // Closing the window stops the playback and the loading.
        m_ui.click(m_ui.find(u"channelPlayButton"_s, channelRows().constFirst()));
        QVERIFY(m_model->currentChannel().has_value());
        m_model->refreshCurrentView();
        QVERIFY(m_model->isLoading());
        m_ui.window()->close();
        QVERIFY(!m_model->isLoading());
        QVERIFY(!m_model->currentChannel().has_value());
    }

    void aLongListCreatesOnlyTheVisibleRows()
    {
        ProviderOptions options;
        options.liveChannels = 100000;
        options.generateMedia = false;
        ProviderServer large(options);
        QVERIFY2(large.start(), qPrintable(large.errorString()));

        fillEditor(u"m3u"_s, u"Gran"_s, large.url(u"/playlist.m3u"_s).toString(), QString(), QString());
        m_ui.click(m_ui.item(u"saveSwitch"_s));
        m_ui.click(m_ui.item(u"connectButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(m_model->channelCount() == 100000, 120000);
        QCOMPARE(m_ui.text(u"channelCount"_s), u"100000 CANALS"_s);

        QQuickItem *view = m_ui.item(u"channelView"_s);
        // What may exist: the rows on screen and those of the cache above and below them.
        const int rowPitch = 48 + view->property("spacing").toInt();
        const int visibleRows = int((view->height() + 2 * view->property("cacheBuffer").toInt()) / rowPitch) + 2;
        QTRY_VERIFY(!channelRows().isEmpty());
        // Rows for what is on screen, plus the view's small cache: never one per channel.
        QVERIFY2(channelRows().size() <= visibleRows, qPrintable(QString::number(channelRows().size())));

        QMetaObject::invokeMethod(view, "positionViewAtEnd");
        auto lastShown = [this] {
            int last = -1;
            for (QQuickItem *row : channelRows())
                last = std::max(last, row->property("index").toInt());
            return last;
        };
        QTRY_COMPARE(lastShown(), 100000 - 1);
        QVERIFY2(channelRows().size() <= visibleRows, qPrintable(QString::number(channelRows().size())));
        QVERIFY(m_ui.saveScreenshot(u"long-list"_s));

        const QString name = large.catalog().liveChannelName(99990);
        m_ui.type(m_ui.item(u"searchField"_s), name);
        const int found = m_model->filteredChannels()->count();
        QVERIFY(found >= 1 && found < 100000);
        QCOMPARE(m_ui.text(u"channelCount"_s), found == 1 ? u"1 CANAL"_s : QString::number(found) + u" CANALS"_s);
        QTRY_VERIFY(!channelRows().isEmpty());
        for (QQuickItem *row : channelRows())
            QVERIFY(row->property("name").toString().contains(name, Qt::CaseInsensitive));
    }

    void theCommandLineTakesPlaylistAddresses_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("ignored");
        QTest::newRow("nothing") << QStringList() << QStringList() << QStringList();
        QTest::newRow("HTTPS and HTTP")
            << QStringList{u"https://tv.example/llista.m3u"_s, u"HTTP://127.0.0.1:8765/playlist.m3u"_s}
            << QStringList{u"tv.example"_s, u"127.0.0.1"_s} << QStringList();
        QTest::newRow("not playlist addresses")
            << QStringList{u"--fullscreen"_s, u"ftp://tv.example/llista.m3u"_s,
                           u"https://jo:secret@tv.example/llista.m3u"_s, u"https://"_s, u"/"_s}
            << QStringList()
            << QStringList{u"--fullscreen"_s, u"ftp://tv.example/llista.m3u"_s,
                           u"https://jo:secret@tv.example/llista.m3u"_s, u"https://"_s, u"/"_s};
        QTest::newRow("a file") << QStringList{u"/home/jo/llista.m3u"_s} << QStringList{u"llista.m3u"_s}
                                << QStringList();
        QTest::newRow("mixed") << QStringList{u"-v"_s, u"https://tv.example/a.m3u"_s}
                               << QStringList{u"tv.example"_s} << QStringList{u"-v"_s};
    }

    void theCommandLineTakesPlaylistAddresses()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, names);
        QFETCH(QStringList, ignored);
        const CommandLine::Playlists playlists = CommandLine::playlists(arguments);
        QStringList found;
        for (const PlaylistSource &source : playlists.sources) {
            found.append(source.name);
            QCOMPARE(source.kind, PlaylistSource::Kind::m3u);
            QVERIFY(source.username.isEmpty() && source.password.isEmpty());
            QVERIFY(!source.id.isNull());
        }
        QCOMPARE(found, names);
        QCOMPARE(playlists.ignored, ignored);
    }
};

QTEST_MAIN(tst_MainWindow)
#include "tst_main_window.moc"
