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
    <name>orvelle::ui::AboutPage</name>
    <message>
        <source>Licenses</source>
        <translation>Lizenzen</translation>
    </message>
    <message>
        <source>Please enter a valid email address</source>
        <translation>Bitte geben Sie eine gültige E-Mail-Adresse ein.</translation>
    </message>
    <message>
        <source>Please enter a message</source>
        <translation>Bitte geben Sie eine Beschreibung Ihres Problems ein.</translation>
    </message>
    <message>
        <source>The issue report could not be sent.</source>
        <translation>Der Problembericht konnte nicht gesendet werden.</translation>
    </message>
    <message>
        <source>Issue report submitted.</source>
        <translation>Problembericht erfolgreich gesendet.</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::AddFileExtensionDialog</name>
    <message>
        <source>Add file extension</source>
        <translation>Erweiterung hinzufügen</translation>
    </message>
    <message>
        <source>Write extension here e.g. exe</source>
        <translation>Schreiben Sie hier die Erweiterung z.B. exe</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::AppIconWidget</name>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Report issue</source>
        <translation>Problem melden</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::CloudProviderScreen</name>
    <message>
        <source>Detected cloud providers are shown here. If you create a link from a subfolder of a detected cloud provider it will be replaced with a placeholder in the link.</source>
        <translation>Erkannte Cloud-Anbieter werden hier angezeigt. Wenn Sie einen Link aus einem Unterordner eines erkannten Cloud-Anbieters erstellen, wird dieser durch einen Platzhalter im Link ersetzt.</translation>
    </message>
    <message>
        <source>No cloud providers detected</source>
        <translation>Keine Cloud-Anbieter gefunden</translation>
    </message>
    <message>
        <source>Installed and detected cloud providers will be shown here.</source>
        <translation>Die installierten und erkannten Cloud-Anbieter werden hier angezeigt.</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::EndUserLicensePage</name>
    <message>
        <source>End user license agreement</source>
        <translation>Endbenutzer-Lizenzvertrag</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::FileExtensionsListWidget</name>
    <message>
        <source>List of file extensions that are excluded from automatic opening for improved security.
You can adjust this list by adding or deleting file extensions.</source>
        <translation>Liste der Dateierweiterungen, die aus Sicherheitsgründen vom automatischen Öffnen ausgeschlossen sind. Sie können diese Liste anpassen, indem Sie Dateierweiterungen hinzufügen oder löschen.</translation>
    </message>
    <message>
        <source>Add file extension</source>
        <translation>Erweiterung hinzufügen</translation>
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
    <name>orvelle::ui::IssueReportDialog</name>
    <message>
        <source>Discard this issue report? What you typed will be lost.</source>
        <translation>Diese Problemmeldung verwerfen? Was Sie eingegeben haben, geht verloren.</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Senden</translation>
    </message>
    <message>
        <source>Please make sure you checked the FAQ and the changelog before reporting.</source>
        <translation>Bitte überprüfen Sie die FAQ und die Änderungshistorie, bevor Sie ein Problem melden.</translation>
    </message>
    <message>
        <source>Contact email address:</source>
        <translation>Ihre E-Mail-Adresse:</translation>
    </message>
    <message>
        <source>name@example.com</source>
        <translation>name@example.com</translation>
    </message>
    <message>
        <source>Issue description:</source>
        <translation>Ihre Problembeschreibung:</translation>
    </message>
    <message>
        <source>Please describe your issue here and make sure you provide your correct contact email address above so that we can contact you back. If your issue is related to a specific link or file path, please provide it here.</source>
        <translation>Bitte beschreiben Sie Ihr Problem hier und stellen Sie sicher, dass Sie Ihre korrekte E-Mail-Adresse oben angeben, damit wir Sie kontaktieren können. Wenn Ihr Problem mit einem bestimmten Link oder Dateipfad zusammenhängt, geben Sie ihn bitte hier an.</translation>
    </message>
    <message>
        <source>We automatically attach your latest log file when you submit this report.</source>
        <translation>Wir fügen automatisch Ihre neueste Logdatei an, wenn Sie diesen Bericht senden.</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::PageHeader</name>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::PrivacyPolicyPage</name>
    <message>
        <source>Privacy policy</source>
        <translation>Datenschutzrichtlinien</translation>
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
<context>
    <name>orvelle::ui::SettingsScreen</name>
    <message>
        <source>Application</source>
        <translation>Anwendung</translation>
    </message>
    <message>
        <source>Finder</source>
        <translation>Finder</translation>
    </message>
    <message>
        <source>File manager</source>
        <translation>Dateimanager</translation>
    </message>
    <message>
        <source>&quot;Open with&quot; dialog</source>
        <translation>&quot;Öffnen mit&quot; Dialog</translation>
    </message>
    <message>
        <source>Create notification</source>
        <translation>Benachrichtigung bei Erstellung</translation>
    </message>
    <message>
        <source>Show notification when a link was created successfully.</source>
        <translation>Benachrichtigung anzeigen, wenn ein Link erfolgreich erstellt wurde.</translation>
    </message>
    <message>
        <source>Open notification</source>
        <translation>Benachrichtigung beim Öffnen</translation>
    </message>
    <message>
        <source>Show notification when a link was opened successfully.</source>
        <translation>Benachrichtigung anzeigen, wenn ein Link erfolgreich geöffnet wurde.</translation>
    </message>
    <message>
        <source>Show name preview in link</source>
        <translation>Namensvorschau im Link anzeigen</translation>
    </message>
    <message>
        <source>Add a file or folder name to the link, e.g. f=example.txt.</source>
        <translation>Fügen Sie dem Link einen Datei- oder Ordnernamen hinzu, z.B. f=beispiel.txt.</translation>
    </message>
    <message>
        <source>Copy local path on multi linking</source>
        <translation>Lokalen Pfad beim Multi-Link kopieren</translation>
    </message>
    <message>
        <source>Copy local path and link to the clipboard when creating multiple links.</source>
        <translation>Kopieren Sie auch den lokalen Pfad in die Zwischenablage, wenn Sie mehrere Links erstellen.</translation>
    </message>
    <message>
        <source>Send anonymous telemetry data</source>
        <translation>Senden von anonymen Telemetriedaten</translation>
    </message>
    <message>
        <source>Send anonymous telemetry data such as errors to improve the application.</source>
        <translation>Senden Sie anonyme telemetrische Daten, wie z.B. Fehler, um die Anwendung zu verbessern.</translation>
    </message>
    <message>
        <source>Open files with</source>
        <translation>Dateien öffnen mit</translation>
    </message>
    <message>
        <source>Define how linked files will always be opened on the system.</source>
        <translation>Legen Sie fest, wie verknüpfte Dateien auf dem System geöffnet werden sollen.</translation>
    </message>
    <message>
        <source>Disable download directory protection. This is a security risk for execution of malicious files.</source>
        <translation>Schutz des Download-Ordners deaktivieren. Dies stellt ein Sicherheitsrisiko dar, da es das Ausführen von böswilligen Dateien erlaubt.</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::ThirdPartyLicensesPage</name>
    <message>
        <source>Third party licenses</source>
        <translation>Lizenzen von Dritten</translation>
    </message>
</context>
</TS>
