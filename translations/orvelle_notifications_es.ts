<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>Notifications</name>
    <message>
        <source>Web link created</source>
        <translation>Enlace web creado</translation>
    </message>
    <message>
        <source>Link copied to clipboard</source>
        <translation>Enlace copiado en el portapapeles</translation>
    </message>
    <message>
        <source>Web links created</source>
        <translation>Enlaces web creados</translation>
    </message>
    <message>
        <source>%1 Links copied to clipboard.</source>
        <translation>%1 Enlaces copiados en el portapapeles.</translation>
    </message>
    <message>
        <source>%1 Link(s) failed.</source>
        <translation>%1 enlace(s) fallido(s).</translation>
    </message>
    <message>
        <source>Success</source>
        <translation>Éxito</translation>
    </message>
    <message>
        <source>Remote link opened</source>
        <translation>Enlace remoto abierto</translation>
    </message>
    <message>
        <source>Ups something went wrong</source>
        <translation>Ups algo salió mal</translation>
    </message>
    <message>
        <source>Failed to open remote link</source>
        <translation>Error al abrir el enlace remoto</translation>
    </message>
    <message>
        <source>The link could not be created</source>
        <translation>No se pudo crear el enlace</translation>
    </message>
    <message>
        <source>Download folder detected</source>
        <translation>Carpeta de descarga detectada</translation>
    </message>
    <message>
        <source>Links to files in download folder cannot be opened directly for security reasons</source>
        <translation>Los enlaces a archivos de la carpeta de descargas no pueden abrirse directamente por motivos de seguridad</translation>
    </message>
    <message>
        <source>Executable file detected</source>
        <translation>Archivo ejecutable detectado</translation>
    </message>
    <message>
        <source>%1 cannot be opened directly. Click to change this behavior in the Orvelle settings</source>
        <translation>%1 no se puede abrir directamente. Haga clic para cambiar la configuración de Orvelle</translation>
    </message>
    <message>
        <source>Web link not copied</source>
        <translation>Enlace web no copiado</translation>
    </message>
    <message>
        <source>Link created but not copied to clipboard. Click to copy it from the last created links in Orvelle</source>
        <translation>Enlace creado, pero no copiado en el portapapeles. Haga clic para copiarlo desde los últimos enlaces creados en Orvelle</translation>
    </message>
    <message>
        <source>Web links not copied</source>
        <translation>Enlaces web no copiados</translation>
    </message>
    <message>
        <source>%1 Links created but not copied to clipboard.</source>
        <translation>%1 Enlaces creados, pero no copiados en el portapapeles.</translation>
    </message>
</context>
<context>
    <name>Pickers</name>
    <message>
        <source>Could not find %1. Please select the file.</source>
        <translation>No se encontró %1. Seleccione el archivo.</translation>
    </message>
    <message>
        <source>Could not find %1. Please select the folder.</source>
        <translation>No se encontró %1. Seleccione la carpeta.</translation>
    </message>
    <message>
        <source>Please select new folder for %1</source>
        <translation>Seleccione una carpeta nueva para %1</translation>
    </message>
    <message>
        <source>Please select the application.</source>
        <translation>Seleccione la aplicación.</translation>
    </message>
</context>
</TS>
