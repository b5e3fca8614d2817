<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Navigation</name>
    <message>
        <source>Last created links</source>
        <translation>Zuletzt erstellte Links</translation>
    </message>
    <message>
        <source>Last opened links</source>
        <translation>Zuletzt geöffnete Links</translation>
    </message>
    <message>
        <source>Relinked paths</source>
        <translation>Verknüpfte Pfade</translation>
    </message>
    <message>
        <source>Cloud providers</source>
        <translation>Cloud-Anbieter</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Einstellungen</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Hilfe</translation>
    </message>
    <message>
        <source>Changelog</source>
        <translation>Änderungen</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Über</translation>
    </message>
    <message>
        <source>made by Tollan</source>
        <translation>von Tollan</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::HistoryScreen</name>
    <message>
        <source>No links created yet</source>
        <translation>Noch keine Links erstellt</translation>
    </message>
    <message>
        <source>Create a link by using the context menu entry in your finder.</source>
        <translation>Erstellen Sie eine Verknüpfung, indem Sie den Kontextmenüeintrag in Ihrem Finder verwenden.</translation>
    </message>
    <message>
        <source>Create a link by using the context menu entry in your file manager.</source>
        <translation>Erstellen Sie eine Verknüpfung, indem Sie den Kontextmenüeintrag in Ihrem Dateimanager verwenden.</translation>
    </message>
    <message>
        <source>Your latest created links will be shown here.</source>
        <translation>Ihre zuletzt erstellten Links werden hier angezeigt.</translation>
    </message>
    <message>
        <source>No links opened yet</source>
        <translation>Noch keine Links geöffnet</translation>
    </message>
    <message>
        <source>Your latest opened links will be shown here.</source>
        <translation>Ihre zuletzt geöffneten Links werden hier angezeigt.</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Link</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Öffnen</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Local path not found</source>
        <translation>Lokaler Pfad nicht gefunden</translation>
    </message>
    <message>
        <source>Link not found</source>
        <translation>Link nicht gefunden</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::RelinkScreen</name>
    <message>
        <source>No relinked paths yet</source>
        <translation>Keine neu verknüpften Pfade</translation>
    </message>
    <message>
        <source>Links that could not be found and needed relinking will be shown here.</source>
        <translation>Links, die nicht gefunden werden konnten und neu verlinkt werden mussten, werden hier angezeigt.</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Relink</source>
        <translation>Neu verknüpfen</translation>
    </message>
    <message>
        <source>Relink successful</source>
        <translation>Neuverknüpfung erfolgreich</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>Source not found</source>
        <translation>Quelle nicht gefunden</translation>
    </message>
    <message>
        <source>Target not found</source>
        <translation>Ziel nicht gefunden</translation>
    </message>
</context>
</TS>
