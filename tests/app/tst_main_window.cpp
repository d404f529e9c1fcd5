// The main window as the user meets it: the real QML on the real library model, against the local
// provider over the loopback interface, with a preferences file and a keychain of the test's own.
// Screenshots go to the test's build folder (screenshots/).

#include "../stores/StoreTestSupport.h"
#include "CommandLine.h"
#include "MediaPlayer.h"
#include "PlatformText.h"
#include "PlatformTextSingleton.h"
#include "ProviderServer.h"
#include "models/ChannelCategoriesModel.h"
#include "models/ChannelListModel.h"
#include "models/LibraryModel.h"

#include <QAccessible>
#include <QDir>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

class tst_MainWindow : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ProviderServer> m_provider;
    std::unique_ptr<StoreTest::Preferences> m_preferences;
    std::unique_ptr<LibraryModel> m_model;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    QList<QQmlError> m_warnings;

    static QStringList ownComponents()
    {
        return {u"Main.qml"_s, u"LibraryView.qml"_s, u"Sidebar.qml"_s, u"SidebarButton.qml"_s,
                u"ConnectionRow.qml"_s, u"LibraryHeader.qml"_s, u"NoticeBanner.qml"_s, u"WelcomeView.qml"_s,
                u"ChannelList.qml"_s, u"ChannelRow.qml"_s, u"IconButton.qml"_s, u"FormField.qml"_s,
                u"RemoveSourceDialog.qml"_s, u"SourceEditor.qml"_s, u"SecondaryButton.qml"_s, u"ToggleSwitch.qml"_s};
    }

    QString playlistAddress() const { return m_provider->url(u"/playlist.m3u"_s).toString(); }

    // A fresh model and window, as the application starts them.
    bool openWindow()
    {
        closeWindow();
        LibraryModel::Environment environment;
        environment.preferences = &m_preferences->settings();
        environment.keychainService = u"test.quenvo.mainwindow"_s;
        environment.pollPlayback = false;
        m_model = std::make_unique<LibraryModel>(environment);
        if (!QSignalSpy(m_model.get(), &LibraryModel::startedUp).wait(10000))
            return false;
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(u"qrc:/"_s);
        connect(m_engine.get(), &QQmlApplicationEngine::warnings, this,
                [this](const QList<QQmlError> &warnings) { m_warnings += warnings; });
        m_engine->setInitialProperties({{u"library"_s, QVariant::fromValue(m_model.get())}});
        m_engine->load(QUrl(u"qrc:/Quenvo/views/Main.qml"_s));
        if (m_engine->rootObjects().size() != 1)
            return false;
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        if (!m_window || !QTest::qWaitForWindowExposed(m_window))
            return false;
        m_window->requestActivate();
        return QTest::qWaitForWindowActive(m_window);
    }

    void closeWindow()
    {
        m_engine.reset();
        m_window = nullptr;
        m_model.reset();
    }

    // Searches the object tree and the item tree together: delegates of views and repeaters have
    // no object parent, and popups live in the window's overlay.
    static QObject *findObject(QObject *under, const QString &name)
    {
        if (under->objectName() == name)
            return under;
        for (QObject *child : under->children()) {
            if (QObject *found = findObject(child, name))
                return found;
        }
        if (auto *item = qobject_cast<QQuickItem *>(under)) {
            for (QQuickItem *child : item->childItems()) {
                if (child->parent() != item) {
                    if (QObject *found = findObject(child, name))
                        return found;
                }
            }
        }
        return nullptr;
    }

    QQuickItem *find(const QString &name, QObject *under = nullptr) const
    {
        QObject *root = under ? under : m_window->contentItem();
        return qobject_cast<QQuickItem *>(findObject(root, name));
    }

    QQuickItem *item(const QString &name) const
    {
        QQuickItem *found = find(name);
        if (!found)
            qWarning("no item %s", qPrintable(name));
        return found;
    }

    // Popups (the editor, menus, dialogs) are objects beside the items.
    QObject *popup(const QString &name) const
    {
        QObject *found = findObject(m_window->contentItem(), name);
        if (!found)
            qWarning("no popup %s", qPrintable(name));
        return found;
    }
    bool isOpen(const QString &name) const { return popup(name)->property("opened").toBool(); }

    QString text(const QString &name) const { return item(name)->property("text").toString(); }
    bool isShown(const QString &name) const { return item(name)->isVisible(); }

    void click(QQuickItem *target)
    {
        QVERIFY(target);
        QVERIFY2(target->isVisible() && target->isEnabled(), qPrintable(target->objectName()));
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    }

    // Replaces a text field's content by typing, as the user would.
    void type(QQuickItem *field, const QString &text)
    {
        QVERIFY(field);
        field->forceActiveFocus();
        QMetaObject::invokeMethod(field, "selectAll");
        QTest::keyClick(m_window, Qt::Key_Backspace);
        for (const QChar character : text) {
            const QChar upper = character.toUpper();
            const auto key = upper.unicode() < 0x80 ? Qt::Key(upper.unicode()) : Qt::Key_unknown;
            QTest::sendKeyEvent(QTest::Click, m_window, key, QString(character), Qt::NoModifier);
        }
    }
    QQuickItem *editorField(const QString &name) const
    {
        return item(name)->property("field").value<QQuickItem *>();
    }

    QObject *menuAction(const QString &name) const
    {
        QObject *found = findObject(m_window, name);
        if (!found)
            qWarning("no action %s", qPrintable(name));
        return found;
    }

    static QString accessibleName(QQuickItem *target)
    {
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(target);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    }

    void saveScreenshot(const QString &name)
    {
        const QString folder = QCoreApplication::applicationDirPath() + u"/screenshots"_s;
        QDir().mkpath(folder);
        QVERIFY(m_window->grabWindow().save(folder + u'/' + name + u".png"_s));
    }

    // Opens the editor from the header, fills it and presses the primary button.
    void fillEditor(const QString &kind, const QString &name, const QString &address, const QString &username,
                    const QString &password)
    {
        if (!m_model->editingSource().has_value())
            click(item(u"headerAddSource"_s));
        QTRY_VERIFY(isOpen(u"sourceEditor"_s));
        click(item(u"kind_"_s + kind));
        type(editorField(u"nameField"_s), name);
        type(editorField(u"addressField"_s), address);
        type(editorField(u"usernameField"_s), username);
        type(editorField(u"passwordField"_s), password);
    }

    bool loadPlaylist(const QString &name)
    {
        fillEditor(u"m3u"_s, name, playlistAddress(), QString(), QString());
        click(item(u"saveSwitch"_s));
        click(item(u"connectButton"_s));
        // Loaded, and the connection's row laid out in the sidebar.
        return QTest::qWaitFor([&] { return !m_model->editingSource() && m_model->channelCount() > 0; }, 20000)
            && QTest::qWaitFor([&] {
                   QQuickItem *row = find(u"connectionOptions"_s);
                   return row && row->isVisible() && item(u"connectionList"_s)->height() >= 40;
               });
    }

    QList<QQuickItem *> channelRows() const
    {
        QList<QQuickItem *> rows;
        auto *view = item(u"channelView"_s);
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
        MediaPlayer::setExtraOptionsForTesting({u"--aout=dummy"_s});
        ProviderOptions options;
        options.liveChannels = 40;
        options.categories = 3;
        options.movies = 2;
        options.series = 1;
        m_provider = std::make_unique<ProviderServer>(options);
        QVERIFY2(m_provider->start(), qPrintable(m_provider->errorString()));
    }

    void init()
    {
        m_warnings.clear();
        m_preferences = std::make_unique<StoreTest::Preferences>();
        QVERIFY(openWindow());
    }

    void cleanup()
    {
        closeWindow();
        m_preferences.reset();
        // The window's own components must load and bind without a warning.
        for (const QQmlError &warning : std::as_const(m_warnings)) {
            const QString file = warning.url().fileName();
            QVERIFY2(!ownComponents().contains(file), qPrintable(warning.toString()));
        }
    }

    void firstStartShowsTheWelcome()
    {
        QCOMPARE(m_window->title(), u"Quenvo"_s);
        QCOMPARE(m_window->size(), QSize(1240, 780));
        QCOMPARE(m_window->minimumSize(), QSize(1000, 650));
        QVERIFY(isShown(u"welcomeView"_s));
        QVERIFY(!isShown(u"liveView"_s));
        QVERIFY(!isShown(u"noticeBanner"_s));
        QCOMPARE(text(u"headerTitle"_s), u"TV en directe"_s);
        QCOMPARE(text(u"headerSubtitle"_s), u"Tot el que vols veure, en un sol lloc."_s);
        QCOMPARE(text(u"versionLine"_s), PlatformText::versionLine());
        QCOMPARE(item(u"refreshButton"_s)->property("toolTipText").toString(),
                 u"Actualitza la llista · "_s + PlatformTextSingleton::shortcut(u"R"_s));
        QCOMPARE(accessibleName(item(u"refreshButton"_s)), item(u"refreshButton"_s)->property("toolTipText").toString());
        QCOMPARE(text(u"storageTitle"_s), u"Desat al teu "_s + PlatformTextSingleton::computer());
        saveScreenshot(u"welcome"_s);

        click(item(u"welcomeAddSource"_s));
        QVERIFY(m_model->editingSource().has_value());
        QTRY_VERIFY(isOpen(u"sourceEditor"_s));
        QCOMPARE(text(u"connectButton"_s), u"Connecta i desa"_s);
        QCOMPARE(editorField(u"nameField"_s)->property("text").toString(), QString());
        saveScreenshot(u"editor"_s);
        click(item(u"cancelButton"_s));
        QVERIFY(!m_model->editingSource().has_value());
        QTRY_VERIFY(!popup(u"sourceEditor"_s)->property("visible").toBool());
    }

    void theEditorValidatesBeforeLoading_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("message");
        QTest::newRow("no name") << u"m3u"_s << u"   "_s << u"https://proveidor.example/llista.m3u"_s << QString()
                                 << u"Posa un nom a la llista."_s;
        QTest::newRow("not HTTP") << u"m3u"_s << u"Llista"_s << u"ftp://proveidor.example/llista.m3u"_s << QString()
                                  << u"Cal una URL HTTP o HTTPS vàlida. Escriu l’usuari i la contrasenya als camps "
                                     "corresponents."_s;
        QTest::newRow("credentials in the address")
            << u"m3u"_s << u"Llista"_s << u"https://jo:secret@proveidor.example/llista.m3u"_s << QString()
            << u"Cal una URL HTTP o HTTPS vàlida. Escriu l’usuari i la contrasenya als camps corresponents."_s;
        QTest::newRow("Xtream without account") << u"xtream"_s << u"Servidor"_s << u"https://servidor.example:8080"_s
                                                << QString() << u"Indica l’usuari i la contrasenya del servidor."_s;
        QTest::newRow("Xtream with player_api.php")
            << u"xtream"_s << u"Servidor"_s << u"https://servidor.example:8080/player_api.php"_s << u"demo"_s
            << u"Introdueix l’adreça base del servidor, sense player_api.php, get.php ni paràmetres."_s;
    }

    void theEditorValidatesBeforeLoading()
    {
        QFETCH(QString, kind);
        QFETCH(QString, name);
        QFETCH(QString, address);
        QFETCH(QString, username);
        QFETCH(QString, message);

        fillEditor(kind, name, address, username, username);
        QVERIFY(!isShown(u"editorError"_s));
        // Return stands for the primary button.
        QTest::keyClick(m_window, Qt::Key_Return);
        QCOMPARE(text(u"editorError"_s), message);
        QVERIFY(isShown(u"editorError"_s));
        QVERIFY(!m_model->isLoading());
        QVERIFY(m_model->editingSource().has_value());
        QVERIFY(m_model->allSources().isEmpty());
    }

    void theKindChangesLabelsButKeepsTexts()
    {
        fillEditor(u"m3u"_s, u"Llista"_s, u"HTTP://proveidor.example/llista.m3u"_s, u"jo"_s, QString());
        QCOMPARE(item(u"addressField"_s)->property("label").toString(), u"URL M3U"_s);
        QCOMPARE(editorField(u"usernameField"_s)->property("placeholderText").toString(), u"Opcional · HTTP Basic"_s);
        QVERIFY(text(u"kindHelp"_s).startsWith(u"Les credencials HTTP Basic"_s));
        // A scheme typed in capitals is still plain HTTP.
        QVERIFY(isShown(u"httpWarning"_s));

        click(item(u"kind_xtream"_s));
        QCOMPARE(item(u"addressField"_s)->property("label").toString(), u"Servidor"_s);
        QCOMPARE(editorField(u"usernameField"_s)->property("placeholderText").toString(), u"Usuari del servidor"_s);
        QVERIFY(text(u"kindHelp"_s).startsWith(u"Adreça base del servidor"_s));
        QCOMPARE(editorField(u"nameField"_s)->property("text").toString(), u"Llista"_s);
        QCOMPARE(editorField(u"usernameField"_s)->property("text").toString(), u"jo"_s);

        type(editorField(u"addressField"_s), u"https://servidor.example:8080"_s);
        QVERIFY(!isShown(u"httpWarning"_s));
    }

    void connectingWithoutSavingKeepsASessionConnection()
    {
        fillEditor(u"m3u"_s, u"  Proves locals  "_s, u" "_s + playlistAddress() + u"  "_s, QString(), QString());
        QVERIFY(!isShown(u"memoryNote"_s));
        click(item(u"saveSwitch"_s));
        QVERIFY(isShown(u"memoryNote"_s));
        QCOMPARE(text(u"connectButton"_s), u"Connecta sense desar"_s);
        click(item(u"connectButton"_s));
        // The fields show what is stored: the trimmed texts.
        QCOMPARE(editorField(u"nameField"_s)->property("text").toString(), u"Proves locals"_s);
        QCOMPARE(editorField(u"addressField"_s)->property("text").toString(), playlistAddress());

        QTRY_VERIFY_WITH_TIMEOUT(!m_model->editingSource().has_value(), 20000);
        QTRY_VERIFY(!popup(u"sourceEditor"_s)->property("visible").toBool());
        QVERIFY(m_model->sources().isEmpty());
        QCOMPARE(m_model->temporarySources().size(), 1);
        QCOMPARE(m_model->temporarySources().constFirst().name, u"Proves locals"_s);
        QCOMPARE(m_model->activeID(), std::optional<QUuid>(m_model->temporarySources().constFirst().id));

        QVERIFY(isShown(u"liveView"_s));
        QCOMPARE(text(u"headerSubtitle"_s), u"Proves locals"_s);
        QCOMPARE(text(u"connectionCaption"_s), u"Sessió temporal"_s);
        QCOMPARE(text(u"storageTitle"_s), u"Sessió temporal"_s);
        QCOMPARE(text(u"storageNote"_s), u"Aquesta connexió es manté només en memòria."_s);
        QTRY_COMPARE(text(u"channelCount"_s), QString::number(m_provider->catalog().liveChannelCount()) + u" CANALS"_s);
        saveScreenshot(u"channels"_s);
    }

    void connectingAndSavingStoresTheConnection()
    {
        fillEditor(u"m3u"_s, u"Desada"_s, playlistAddress(), QString(), QString());
        QCOMPARE(text(u"connectButton"_s), u"Connecta i desa"_s);
        click(item(u"connectButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->editingSource().has_value(), 20000);
        QCOMPARE(m_model->sources().size(), 1);
        QVERIFY(m_model->temporarySources().isEmpty());
        QCOMPARE(text(u"connectionCaption"_s), u"M3U"_s);
        QCOMPARE(text(u"storageNote"_s), u"Connexions protegides amb el "_s + PlatformTextSingleton::keychain() + u"."_s);

        // The next start finds it in the keychain and opens it.
        m_preferences->restart();
        QVERIFY(openWindow());
        QCOMPARE(m_model->sources().size(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(m_model->channelCount() > 0, 20000);
        QVERIFY(!isShown(u"welcomeView"_s));
        m_model->remove(m_model->sources().constFirst());
        QTRY_VERIFY(m_model->sources().isEmpty());
    }

    void aFailedLoadKeepsTheEditorOpen()
    {
        fillEditor(u"m3u"_s, u"No hi és"_s, m_provider->url(u"/no-such-list.m3u"_s).toString(), QString(), QString());
        click(item(u"saveSwitch"_s));
        click(item(u"connectButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->notice().value_or(QString()).isEmpty(), 20000);
        QVERIFY(m_model->editingSource().has_value());
        QVERIFY(popup(u"sourceEditor"_s)->property("visible").toBool());
        QCOMPARE(text(u"editorError"_s), *m_model->notice());
        QCOMPARE(text(u"connectButton"_s), u"Connecta sense desar"_s);
        saveScreenshot(u"editor-failed"_s);
        click(item(u"cancelButton"_s));
        QVERIFY(!m_model->editingSource().has_value());
        // The banner keeps the message, with "Reintenta".
        QVERIFY(isShown(u"noticeBanner"_s));
        QCOMPARE(text(u"noticeText"_s), *m_model->notice());
        QVERIFY(m_model->allSources().isEmpty());
    }

    void cancellingTheCheckStoresNothing()
    {
        fillEditor(u"m3u"_s, u"A mig camí"_s, playlistAddress(), QString(), QString());
        click(item(u"connectButton"_s));
        QVERIFY(m_model->isLoading());
        QCOMPARE(text(u"connectButton"_s), u"Comprovant la connexió…"_s);
        // Only "Cancel·la" closes the sheet while the connection is checked.
        QCOMPARE(popup(u"sourceEditor"_s)->property("closePolicy").toInt(), 0);
        click(item(u"cancelButton"_s));
        QVERIFY(!m_model->isLoading());
        QVERIFY(!m_model->editingSource().has_value());
        QTRY_VERIFY(!isOpen(u"sourceEditor"_s));
        // The abandoned check's answer is dropped: nothing appears.
        QVERIFY(!QTest::qWaitFor([&] { return !m_model->allSources().isEmpty() || m_model->channelCount() > 0; }, 3000));
        QVERIFY(isShown(u"welcomeView"_s));
    }

    void searchAndCategoryFilterTheList()
    {
        QVERIFY(loadPlaylist(u"Proves"_s));
        const ProviderCatalog &catalog = m_provider->catalog();
        QTRY_COMPARE(text(u"channelCount"_s), QString::number(catalog.liveChannelCount()) + u" CANALS"_s);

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
        type(item(u"searchField"_s), name);
        QCOMPARE(m_model->search(), name);
        QCOMPARE(m_model->filteredChannels()->count(), 1);
        QCOMPARE(text(u"channelCount"_s), u"1 CANAL"_s);
        QVERIFY(!isShown(u"noChannels"_s));
        QTRY_COMPARE(channelRows().size(), 1);
        QCOMPARE(channelRows().constFirst()->property("name").toString(), name);

        type(item(u"searchField"_s), u"cap canal es diu així"_s);
        QCOMPARE(text(u"channelCount"_s), u"0 CANALS"_s);
        QVERIFY(isShown(u"noChannels"_s));
        saveScreenshot(u"no-channels"_s);

        type(item(u"searchField"_s), QString());
        QCOMPARE(m_model->search(), QString());

        // The picker: "Totes les categories", then the groups in the model's order.
        QQuickItem *picker = item(u"categoryPicker"_s);
        const ChannelCategoriesModel *categories = m_model->categories();
        QVERIFY(categories->rowCount() > 1);
        QTRY_COMPARE(picker->property("count").toInt(), categories->rowCount() + 1);
        QCOMPARE(picker->property("currentText").toString(), u"Totes les categories"_s);
        picker->forceActiveFocus();
        QTest::keyClick(m_window, Qt::Key_Down);
        const QModelIndex first = categories->index(0);
        const QString group = first.data(ChannelCategoriesModel::NameRole).toString();
        const int inGroup = first.data(ChannelCategoriesModel::ChannelCountRole).toInt();
        QCOMPARE(m_model->category(), std::optional<QString>(group));
        QCOMPARE(picker->property("currentText").toString(), group);
        QCOMPARE(text(u"channelCount"_s), inGroup == 1 ? u"1 CANAL"_s : QString::number(inGroup) + u" CANALS"_s);
        for (QQuickItem *row : channelRows())
            QCOMPARE(row->property("group").toString(), group);

        QTest::keyClick(m_window, Qt::Key_Up);
        QCOMPARE(m_model->category(), std::nullopt);
        QCOMPARE(text(u"channelCount"_s), QString::number(catalog.liveChannelCount()) + u" CANALS"_s);

        // The open picker, for the screenshot.
        QTest::keyClick(m_window, Qt::Key_Space);
        QObject *pickerPopup = picker->property("popup").value<QObject *>();
        QTRY_VERIFY(pickerPopup->property("opened").toBool());
        saveScreenshot(u"category-picker"_s);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_VERIFY(!pickerPopup->property("visible").toBool());
        QCOMPARE(m_model->category(), std::nullopt);
    }

    void theStarMarksAFavourite()
    {
        QVERIFY(loadPlaylist(u"Proves"_s));
        QTRY_VERIFY(!channelRows().isEmpty());
        QQuickItem *row = channelRows().constFirst();
        QQuickItem *star = find(u"channelStarButton"_s, row);
        const QString name = row->property("name").toString();
        QCOMPARE(star->property("toolTipText").toString(), u"Afegeix a favorits"_s);
        QCOMPARE(accessibleName(star), u"Afegeix a favorits: "_s + name);
        click(star);
        QCOMPARE(m_model->favoriteCount(), 1);
        QTRY_COMPARE(star->property("toolTipText").toString(), u"Treu de favorits"_s);
        QCOMPARE(star->property("iconName").toString(), u"star.fill"_s);
        QCOMPARE(accessibleName(star), u"Treu de favorits: "_s + name);
        click(star);
        QCOMPARE(m_model->favoriteCount(), 0);
        QTRY_COMPARE(star->property("iconName").toString(), u"star"_s);
    }

    void menuCommandsFollowTheModel()
    {
        QObject *add = menuAction(u"addSourceAction"_s);
        QObject *refresh = menuAction(u"refreshAction"_s);
        QObject *toggle = menuAction(u"togglePlaybackAction"_s);
        QObject *stop = menuAction(u"stopAction"_s);
        QObject *fullScreen = menuAction(u"fullScreenAction"_s);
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
        QTest::keyClick(m_window, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(m_model->editingSource().has_value());
        const QUuid first = m_model->editingSource()->id;
        QCOMPARE(m_model->editingSource()->kind, PlaylistSource::Kind::m3u);
        QTRY_VERIFY(isOpen(u"sourceEditor"_s));
        type(editorField(u"nameField"_s), u"A mitges"_s);
        // Again while the editor is open: a new connection, and the fields start over.
        QTest::keyClick(m_window, Qt::Key_N, Qt::ControlModifier);
        QVERIFY(m_model->editingSource().has_value());
        QVERIFY(m_model->editingSource()->id != first);
        QCOMPARE(editorField(u"nameField"_s)->property("text").toString(), QString());
        const QUuid second = m_model->editingSource()->id;
        QMetaObject::invokeMethod(add, "trigger");
        QVERIFY(m_model->editingSource()->id != second);
        QTRY_VERIFY(isOpen(u"sourceEditor"_s));

        // While a list loads, "Actualitza" is off.
        fillEditor(u"m3u"_s, u"Proves"_s, playlistAddress(), QString(), QString());
        click(item(u"saveSwitch"_s));
        click(item(u"connectButton"_s));
        QVERIFY(m_model->isLoading());
        QVERIFY(!refresh->property("enabled").toBool());
        QCOMPARE(text(u"connectButton"_s), u"Comprovant la connexió…"_s);
        QVERIFY(isShown(u"connectProgress"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!m_model->isLoading(), 20000);
        QVERIFY(refresh->property("enabled").toBool());

        // A channel chosen: every playback command is on.
        QTRY_VERIFY(!channelRows().isEmpty());
        click(find(u"channelPlayButton"_s, channelRows().constFirst()));
        QVERIFY(m_model->currentChannel().has_value());
        QVERIFY(toggle->property("enabled").toBool());
        QVERIFY(stop->property("enabled").toBool());
        QVERIFY(fullScreen->property("enabled").toBool());

        // ⌃⌘F enters full screen and leaves it again; the item's title follows.
        QTest::keyClick(m_window, Qt::Key_F, Qt::ControlModifier | Qt::MetaModifier);
        QVERIFY(m_model->videoFullScreen());
        QCOMPARE(fullScreen->property("text").toString(), u"Surt de pantalla completa"_s);
        QMetaObject::invokeMethod(fullScreen, "trigger");
        QVERIFY(!m_model->videoFullScreen());
        QCOMPARE(fullScreen->property("text").toString(), u"Vídeo a pantalla completa"_s);

        QMetaObject::invokeMethod(stop, "trigger");
        QVERIFY(!m_model->currentChannel().has_value());
        QVERIFY(!toggle->property("enabled").toBool());
    }

    void removalAsksFirst()
    {
        QVERIFY(loadPlaylist(u"Per esborrar"_s));
        QCOMPARE(m_model->allSources().size(), 1);
        const std::optional<QUuid> active = m_model->activeID();
        QCOMPARE(accessibleName(item(u"connectionOptions"_s)), u"Opcions de Per esborrar"_s);

        auto openRemoval = [this] {
            click(item(u"connectionOptions"_s));
            QTRY_VERIFY(isOpen(u"connectionMenu"_s));
            saveScreenshot(u"connection-menu"_s);
            click(item(u"removeConnectionItem"_s));
            QTRY_VERIFY(isOpen(u"removeSourceDialog"_s));
        };
        openRemoval();
        QCOMPARE(text(u"confirmRemoval"_s), u"Elimina «Per esborrar»"_s);
        saveScreenshot(u"removal"_s);
        click(item(u"cancelRemoval"_s));
        QTRY_VERIFY(!isOpen(u"removeSourceDialog"_s));
        QCOMPARE(m_model->allSources().size(), 1);
        QCOMPARE(m_model->activeID(), active);
        QVERIFY(m_model->channelCount() > 0);

        openRemoval();
        click(item(u"confirmRemoval"_s));
        QTRY_VERIFY(!isOpen(u"removeSourceDialog"_s));
        QTRY_VERIFY(m_model->allSources().isEmpty());
        QTRY_VERIFY(isShown(u"welcomeView"_s));
    }

    void editingOpensTheEditorOnTheConnection()
    {
        QVERIFY(loadPlaylist(u"Per editar"_s));
        click(item(u"connectionOptions"_s));
        QTRY_VERIFY(isOpen(u"connectionMenu"_s));
        click(item(u"editConnectionItem"_s));
        QTRY_VERIFY(isOpen(u"sourceEditor"_s));
        QCOMPARE(m_model->editingSource()->id, m_model->temporarySources().constFirst().id);
        QCOMPARE(editorField(u"nameField"_s)->property("text").toString(), u"Per editar"_s);
        QCOMPARE(editorField(u"addressField"_s)->property("text").toString(), playlistAddress());
        // Every opening starts with saving on and no message.
        QCOMPARE(text(u"connectButton"_s), u"Connecta i desa"_s);
        QVERIFY(!isShown(u"editorError"_s));
        QTest::keyClick(m_window, Qt::Key_Escape);
        QVERIFY(!m_model->editingSource().has_value());
        QTRY_VERIFY(!isOpen(u"sourceEditor"_s));
    }

    void aLongListCreatesOnlyTheVisibleRows()
    {
        ProviderOptions options;
        options.liveChannels = 100000;
        options.generateMedia = false;
        ProviderServer large(options);
        QVERIFY2(large.start(), qPrintable(large.errorString()));

        fillEditor(u"m3u"_s, u"Gran"_s, large.url(u"/playlist.m3u"_s).toString(), QString(), QString());
        click(item(u"saveSwitch"_s));
        click(item(u"connectButton"_s));
        QTRY_VERIFY_WITH_TIMEOUT(m_model->channelCount() == 100000, 120000);
        QCOMPARE(text(u"channelCount"_s), u"100000 CANALS"_s);

        QQuickItem *view = item(u"channelView"_s);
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
        saveScreenshot(u"long-list"_s);

        const QString name = large.catalog().liveChannelName(99990);
        type(item(u"searchField"_s), name);
        const int found = m_model->filteredChannels()->count();
        QVERIFY(found >= 1 && found < 100000);
        QCOMPARE(text(u"channelCount"_s), found == 1 ? u"1 CANAL"_s : QString::number(found) + u" CANALS"_s);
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
            << QStringList{u"--fullscreen"_s, u"/home/jo/llista.m3u"_s, u"ftp://tv.example/llista.m3u"_s,
                           u"https://jo:secret@tv.example/llista.m3u"_s, u"https://"_s}
            << QStringList()
            << QStringList{u"--fullscreen"_s, u"/home/jo/llista.m3u"_s, u"ftp://tv.example/llista.m3u"_s,
                           u"https://jo:secret@tv.example/llista.m3u"_s, u"https://"_s};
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

    void commandLinePlaylistsOpenForTheSession()
    {
        ProviderOptions options;
        options.liveChannels = 12;
        options.generateMedia = false;
        ProviderServer other(options);
        QVERIFY2(other.start(), qPrintable(other.errorString()));
        const CommandLine::Playlists playlists
            = CommandLine::playlists({playlistAddress(), other.url(u"/playlist.m3u"_s).toString()});
        QCOMPARE(playlists.sources.size(), 2);

        CommandLine::open(*m_model, playlists.sources);
        QTRY_COMPARE_WITH_TIMEOUT(m_model->temporarySources().size(), 2, 20000);
        QTRY_VERIFY(!m_model->isLoading());
        QVERIFY(m_model->sources().isEmpty());
        // The last one ends active.
        QCOMPARE(m_model->activeID(), std::optional<QUuid>(playlists.sources.constLast().id));
        QCOMPARE(m_model->channelCount(), other.catalog().liveChannelCount());
        QTRY_COMPARE(text(u"channelCount"_s), u"12 CANALS"_s);
        QCOMPARE(text(u"storageTitle"_s), u"Sessió temporal"_s);
    }

    void closingTheWindowStopsEverything()
    {
        QVERIFY(loadPlaylist(u"Proves"_s));
        QTRY_VERIFY(!channelRows().isEmpty());
        click(find(u"channelPlayButton"_s, channelRows().constFirst()));
        QVERIFY(m_model->currentChannel().has_value());
        m_model->refreshCurrentView();
        QVERIFY(m_model->isLoading());
        m_window->close();
        QVERIFY(!m_model->isLoading());
        QVERIFY(!m_model->currentChannel().has_value());
    }
};

QTEST_MAIN(tst_MainWindow)
#include "tst_main_window.moc"
