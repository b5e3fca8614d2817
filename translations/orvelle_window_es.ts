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
</TS>
