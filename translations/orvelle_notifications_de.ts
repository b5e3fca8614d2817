<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>Notifications</name>
    <message>
        <source>Web link created</source>
        <translation>Web-Link erstellt</translation>
    </message>
    <message>
        <source>Link copied to clipboard</source>
        <translation>Link in die Zwischenablage kopiert</translation>
    </message>
    <message>
        <source>Web links created</source>
        <translation>Web-Links erstellt</translation>
    </message>
    <message>
        <source>%1 Links copied to clipboard.</source>
        <translation>%1 Links in die Zwischenablage kopiert.</translation>
    </message>
    <message>
        <source>%1 Link(s) failed.</source>
        <translation>%1 Link(s) fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Erfolg</translation>
    </message>
    <message>
        <source>Remote link opened</source>
        <translation>Link wurde geöffnet</translation>
    </message>
    <message>
        <source>Ups something went wrong</source>
        <translation>Ups da ist etwas schief gelaufen</translation>
    </message>
    <message>
        <source>Failed to open remote link</source>
        <translation>Link konnte nicht geöffnet werden</translation>
    </message>
    <message>
        <source>The link could not be created</source>
        <translation>Der Link konnte nicht erstellt werden</translation>
    </message>
    <message>
        <source>Download folder detected</source>
        <translation>Download Ordner erkannt</translation>
    </message>
    <message>
        <source>Links to files in download folder cannot be opened directly for security reasons</source>
        <translation>Links zu Dateien im Download-Ordner können aus Sicherheitsgründen nicht direkt geöffnet werden</translation>
    </message>
    <message>
        <source>Executable file detected</source>
        <translation>Ausführbare Datei erkannt</translation>
    </message>
    <message>
        <source>%1 cannot be opened directly. Click to change this behavior in the Orvelle settings</source>
        <translation>%1 kann nicht direkt geöffnet werden. Klicken sie um die Orvelle Einstellungen zu ändern</translation>
    </message>
    <message>
        <source>Web link not copied</source>
        <translation>Web-Link nicht kopiert</translation>
    </message>
    <message>
        <source>Link created but not copied to clipboard. Click to copy it from the last created links in Orvelle</source>
        <translation>Link erstellt, aber nicht in die Zwischenablage kopiert. Klicken Sie, um ihn aus den zuletzt erstellten Links in Orvelle zu kopieren</translation>
    </message>
    <message>
        <source>Web links not copied</source>
        <translation>Web-Links nicht kopiert</translation>
    </message>
    <message>
        <source>%1 Links created but not copied to clipboard.</source>
        <translation>%1 Links erstellt, aber nicht in die Zwischenablage kopiert.</translation>
    </message>
</context>
<context>
    <name>Pickers</name>
    <message>
        <source>Could not find %1. Please select the file.</source>
        <translation>%1 wurde nicht gefunden. Bitte wählen Sie die Datei aus.</translation>
    </message>
    <message>
        <source>Could not find %1. Please select the folder.</source>
        <translation>%1 wurde nicht gefunden. Bitte wählen Sie den Ordner aus.</translation>
    </message>
    <message>
        <source>Please select new folder for %1</source>
        <translation>Bitte wählen Sie einen neuen Ordner für %1 aus</translation>
    </message>
    <message>
        <source>Please select the application.</source>
        <translation>Bitte wählen Sie die Anwendung aus.</translation>
    </message>
</context>
</TS>
