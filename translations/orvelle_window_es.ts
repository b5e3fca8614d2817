<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES">
<context>
    <name>Navigation</name>
    <message>
        <source>Last created links</source>
        <translation>Últimos enlaces creados</translation>
    </message>
    <message>
        <source>Last opened links</source>
        <translation>Últimos enlaces abiertos</translation>
    </message>
    <message>
        <source>Relinked paths</source>
        <translation>Caminos reenlazados</translation>
    </message>
    <message>
        <source>Cloud providers</source>
        <translation>Proveedores de nube</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Configuración</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Ayuda</translation>
    </message>
    <message>
        <source>Changelog</source>
        <translation>Registro de cambios</translation>
    </message>
    <message>
        <source>About</source>
        <translation>Acerca de</translation>
    </message>
    <message>
        <source>made by Tollan</source>
        <translation>hecho por Tollan</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::AboutPage</name>
    <message>
        <source>Licenses</source>
        <translation>Licencias</translation>
    </message>
    <message>
        <source>Please enter a valid email address</source>
        <translation>Por favor, introduce una dirección de correo electrónico válida.</translation>
    </message>
    <message>
        <source>Please enter a message</source>
        <translation>Por favor, introduce una descripción del problema.</translation>
    </message>
    <message>
        <source>The issue report could not be sent.</source>
        <translation>No se pudo enviar el informe del problema.</translation>
    </message>
    <message>
        <source>Issue report submitted.</source>
        <translation>Informe de problema enviado correctamente.</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::AddFileExtensionDialog</name>
    <message>
        <source>Add file extension</source>
        <translation>Añadir extensión</translation>
    </message>
    <message>
        <source>Write extension here e.g. exe</source>
        <translation>Escriba aquí la extensión, por ejemplo exe</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::AppIconWidget</name>
    <message>
        <source>Version</source>
        <translation>Versión</translation>
    </message>
    <message>
        <source>Report issue</source>
        <translation>Informar del problema</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::CloudProviderScreen</name>
    <message>
        <source>Detected cloud providers are shown here. If you create a link from a subfolder of a detected cloud provider it will be replaced with a placeholder in the link.</source>
        <translation>Se muestran aquí los proveedores de nube detectados. Si creas un enlace desde una subcarpeta de un proveedor de nube detectado, se reemplazará con un marcador de posición en el enlace.</translation>
    </message>
    <message>
        <source>No cloud providers detected</source>
        <translation>No se detectaron proveedores de nube</translation>
    </message>
    <message>
        <source>Installed and detected cloud providers will be shown here.</source>
        <translation>Se mostrarán aquí los proveedores de nube instalados y detectados.</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::EndUserLicensePage</name>
    <message>
        <source>End user license agreement</source>
        <translation>Acuerdo de licencia de usuario final</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::FileExtensionsListWidget</name>
    <message>
        <source>List of file extensions that are excluded from automatic opening for improved security.
You can adjust this list by adding or deleting file extensions.</source>
        <translation>Lista de extensiones de archivo excluidas de la apertura automática para mejorar la seguridad. Puede ajustar esta lista añadiendo o eliminando extensiones de archivo.</translation>
    </message>
    <message>
        <source>Add file extension</source>
        <translation>Añadir extensión</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::HistoryScreen</name>
    <message>
        <source>No links created yet</source>
        <translation>Aún no se han creado enlaces</translation>
    </message>
    <message>
        <source>Create a link by using the context menu entry in your finder.</source>
        <translation>Crea un enlace utilizando la entrada del menú contextual de tu buscador.</translation>
    </message>
    <message>
        <source>Create a link by using the context menu entry in your file manager.</source>
        <translation>Crea un enlace utilizando la entrada del menú contextual de tu gestor de archivos.</translation>
    </message>
    <message>
        <source>Your latest created links will be shown here.</source>
        <translation>Se mostrarán aquí tus últimos enlaces creados.</translation>
    </message>
    <message>
        <source>No links opened yet</source>
        <translation>Aún no hay enlaces abiertos</translation>
    </message>
    <message>
        <source>Your latest opened links will be shown here.</source>
        <translation>Sus últimos enlaces abiertos se mostrarán aquí.</translation>
    </message>
    <message>
        <source>Link</source>
        <translation>Enlace</translation>
    </message>
    <message>
        <source>Open</source>
        <translation>Abrir</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copiar</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Local path not found</source>
        <translation>Ruta local no encontrada</translation>
    </message>
    <message>
        <source>Link not found</source>
        <translation>Enlace no encontrado</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::IssueReportDialog</name>
    <message>
        <source>Discard this issue report? What you typed will be lost.</source>
        <translation>¿Descartar este informe de problema? Se perderá lo que ha escrito.</translation>
    </message>
    <message>
        <source>Send</source>
        <translation>Enviar</translation>
    </message>
    <message>
        <source>Please make sure you checked the FAQ and the changelog before reporting.</source>
        <translation>Consulta las preguntas frecuentes y el registro de cambios antes de informar de un problema.</translation>
    </message>
    <message>
        <source>Contact email address:</source>
        <translation>Tu dirección de correo electrónico:</translation>
    </message>
    <message>
        <source>name@example.com</source>
        <translation>name@example.com</translation>
    </message>
    <message>
        <source>Issue description:</source>
        <translation>Descripción del problema:</translation>
    </message>
    <message>
        <source>Please describe your issue here and make sure you provide your correct contact email address above so that we can contact you back. If your issue is related to a specific link or file path, please provide it here.</source>
        <translation>Por favor, describa su problema aquí y asegúrese de introducir su dirección de correo electrónico correcta para que podamos ponernos en contacto con usted. Si su problema está relacionado con un enlace o ruta de archivo específicos, especifíquelo aquí.</translation>
    </message>
    <message>
        <source>We automatically attach your latest log file when you submit this report.</source>
        <translation>Adjuntaremos automáticamente su último archivo de registro cuando envíe este informe.</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::PageHeader</name>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::PrivacyPolicyPage</name>
    <message>
        <source>Privacy policy</source>
        <translation>Política de privacidad</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::RelinkScreen</name>
    <message>
        <source>No relinked paths yet</source>
        <translation>Aún no hay rutas reenlazadas</translation>
    </message>
    <message>
        <source>Links that could not be found and needed relinking will be shown here.</source>
        <translation>Se mostrarán aquí los enlaces que no se pudieron encontrar y que necesitan reenlace.</translation>
    </message>
    <message>
        <source>Target</source>
        <translation>Destino</translation>
    </message>
    <message>
        <source>Relink</source>
        <translation>Reenlazar</translation>
    </message>
    <message>
        <source>Relink successful</source>
        <translation>Reenlace con éxito</translation>
    </message>
    <message>
        <source>Delete</source>
        <translation>Borrar</translation>
    </message>
    <message>
        <source>Source not found</source>
        <translation>Fuente no encontrada</translation>
    </message>
    <message>
        <source>Target not found</source>
        <translation>Destino no encontrado</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::SettingsScreen</name>
    <message>
        <source>Application</source>
        <translation>Aplicación</translation>
    </message>
    <message>
        <source>Finder</source>
        <translation>Finder</translation>
    </message>
    <message>
        <source>File manager</source>
        <translation>Gestor de archivos</translation>
    </message>
    <message>
        <source>&quot;Open with&quot; dialog</source>
        <translation>Diálogo &quot;Abrir con&quot;</translation>
    </message>
    <message>
        <source>Create notification</source>
        <translation>Crear notificación</translation>
    </message>
    <message>
        <source>Show notification when a link was created successfully.</source>
        <translation>Mostrar notificación cuando un enlace se ha creado correctamente.</translation>
    </message>
    <message>
        <source>Open notification</source>
        <translation>Notificación al abrir</translation>
    </message>
    <message>
        <source>Show notification when a link was opened successfully.</source>
        <translation>Mostrar notificación cuando un enlace se ha abierto correctamente.</translation>
    </message>
    <message>
        <source>Show name preview in link</source>
        <translation>Añadir nombre en el enlace</translation>
    </message>
    <message>
        <source>Add a file or folder name to the link, e.g. f=example.txt.</source>
        <translation>Añada el nombre del archivo o carpeta al enlace, por ejemplo f=ejemplo.txt.</translation>
    </message>
    <message>
        <source>Copy local path on multi linking</source>
        <translation>Copiar ruta local en enlace múltiple</translation>
    </message>
    <message>
        <source>Copy local path and link to the clipboard when creating multiple links.</source>
        <translation>Copie la combinación de ruta local y enlace en el portapapeles si va a crear varios enlaces a la vez.</translation>
    </message>
    <message>
        <source>Send anonymous telemetry data</source>
        <translation>Envío de datos telemétricos anónimos</translation>
    </message>
    <message>
        <source>Send anonymous telemetry data such as errors to improve the application.</source>
        <translation>Ayúdenos a mejorar la aplicación enviándonos datos de uso anónimos, como errores.</translation>
    </message>
    <message>
        <source>Open files with</source>
        <translation>Abrir archivos con</translation>
    </message>
    <message>
        <source>Define how linked files will always be opened on the system.</source>
        <translation>Define cómo se abrirán siempre los archivos vinculados en el sistema.</translation>
    </message>
    <message>
        <source>Disable download directory protection. This is a security risk for execution of malicious files.</source>
        <translation>Desactivar la protección de directorios de descarga. Esto puede ser un riesgo de seguridad si se descargan archivos maliciosos.</translation>
    </message>
</context>
<context>
    <name>orvelle::ui::ThirdPartyLicensesPage</name>
    <message>
        <source>Third party licenses</source>
        <translation>Licencias de terceros</translation>
    </message>
</context>
</TS>
