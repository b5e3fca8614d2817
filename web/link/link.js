// The link page: tells the visitor what an Orvelle link is and hands the link to the app
// through the orvelle: scheme. Nothing here talks to the network: the query only ever leaves
// the page as the custom-scheme address, which the browser passes to the app on this computer.
"use strict";

(function () {
  const TEXTS = {
    en: {
      pageTitle: "Orvelle link",
      title: "Open with Orvelle",
      lead: "This is an Orvelle link. It points to a file or folder in a shared cloud drive " +
        "(Google Drive, Dropbox, OneDrive or Nextcloud). Orvelle finds it in your own synced " +
        "copy and opens it on this computer.",
      itemLabel: "Shared item",
      open: "Open in Orvelle",
      hint: "Your browser may ask whether to open Orvelle. Allow it, or use the button.",
      missingTitle: "Orvelle isn\u2019t installed?",
      missingStep1: "Install Orvelle on this computer (Linux or macOS) and make sure the shared " +
        "drive is synced here.",
      missingStep2: "Then open this link again, or press \u201cOpen in Orvelle\u201d.",
      getOrvelle: "Get Orvelle",
      privacy: "The link stays on your computer: this page hands it to Orvelle and sends it " +
        "nowhere else.",
      incompleteTitle: "This link is incomplete",
      incompleteLead: "Part of the link is missing, perhaps cut off when it was copied. Ask the " +
        "sender to copy the whole link again.",
    },
    de: {
      pageTitle: "Orvelle-Link",
      title: "Mit Orvelle öffnen",
      lead: "Dies ist ein Orvelle-Link. Er verweist auf eine Datei oder einen Ordner in einem " +
        "geteilten Cloud-Speicher (Google Drive, Dropbox, OneDrive oder Nextcloud). Orvelle " +
        "findet sie in Ihrer eigenen synchronisierten Kopie und öffnet sie auf diesem Computer.",
      itemLabel: "Geteiltes Element",
      open: "In Orvelle öffnen",
      hint: "Ihr Browser fragt vielleicht, ob Orvelle geöffnet werden soll. Erlauben Sie es " +
        "oder nutzen Sie die Schaltfläche.",
      missingTitle: "Orvelle ist nicht installiert?",
      missingStep1: "Installieren Sie Orvelle auf diesem Computer (Linux oder macOS) und sorgen " +
        "Sie dafür, dass der geteilte Cloud-Speicher hier synchronisiert wird.",
      missingStep2: "Öffnen Sie dann diesen Link erneut oder klicken Sie auf " +
        "\u201eIn Orvelle öffnen\u201c.",
      getOrvelle: "Orvelle herunterladen",
      privacy: "Der Link bleibt auf Ihrem Computer: Diese Seite übergibt ihn an Orvelle und " +
        "sendet ihn nirgendwohin.",
      incompleteTitle: "Dieser Link ist unvollständig",
      incompleteLead: "Ein Teil des Links fehlt, vielleicht wurde er beim Kopieren " +
        "abgeschnitten. Bitten Sie den Absender, den ganzen Link noch einmal zu kopieren.",
    },
    es: {
      pageTitle: "Enlace de Orvelle",
      title: "Abrir con Orvelle",
      lead: "Este es un enlace de Orvelle. Apunta a un archivo o una carpeta de una unidad en " +
        "la nube compartida (Google Drive, Dropbox, OneDrive o Nextcloud). Orvelle lo encuentra " +
        "en tu propia copia sincronizada y lo abre en este ordenador.",
      itemLabel: "Elemento compartido",
      open: "Abrir en Orvelle",
      hint: "Es posible que tu navegador pregunte si quieres abrir Orvelle. Permítelo o usa " +
        "el botón.",
      missingTitle: "¿No tienes Orvelle instalado?",
      missingStep1: "Instala Orvelle en este ordenador (Linux o macOS) y asegúrate de que la " +
        "unidad compartida se sincroniza aquí.",
      missingStep2: "Después abre este enlace de nuevo o pulsa \u00abAbrir en Orvelle\u00bb.",
      getOrvelle: "Descargar Orvelle",
      privacy: "El enlace se queda en tu ordenador: esta página solo se lo pasa a Orvelle y no " +
        "lo envía a ningún sitio.",
      incompleteTitle: "Este enlace está incompleto",
      incompleteLead: "Falta una parte del enlace; quizá se cortó al copiarlo. Pide a quien te " +
        "lo envió que lo copie entero de nuevo.",
    },
  };

  // The browser's preferred languages in order; the first one we have texts for wins, so a
  // French visitor who also reads German gets German rather than English.
  function chooseLanguage(preferred) {
    for (const tag of preferred) {
      const primary = String(tag).toLowerCase().split("-")[0];
      if (Object.prototype.hasOwnProperty.call(TEXTS, primary)) {
        return primary;
      }
    }
    return "en";
  }

  // The query as the app reads it, since the page has to judge the very link it hands over:
  // parts between "&" (empty ones skipped), each cut at its first "="; key and value decoded with
  // "+" as a blank and %XX as one byte, the bytes strict UTF-8; a later key replaces an earlier
  // one, even with an empty value. null for a query the app refuses as a whole.
  function readQuery(query) {
    const fields = new Map();
    for (const part of query.split("&")) {
      if (part === "") {
        continue;
      }
      const eq = part.indexOf("=");
      const key = decodeQueryComponent(eq < 0 ? part : part.slice(0, eq));
      const value = decodeQueryComponent(eq < 0 ? "" : part.slice(eq + 1));
      if (key === null || value === null) {
        return null;
      }
      fields.set(key, value);
    }
    return fields;
  }

  function hexValue(byte) {
    if (byte >= 0x30 && byte <= 0x39) {
      return byte - 0x30;
    }
    if (byte >= 0x41 && byte <= 0x46) {
      return byte - 0x41 + 10;
    }
    if (byte >= 0x61 && byte <= 0x66) {
      return byte - 0x61 + 10;
    }
    return -1;
  }

  // Unlike URLSearchParams, a "%" without two hex digits after it, or bytes that are not UTF-8,
  // make the component unreadable rather than being kept or replaced: the app refuses them.
  function decodeQueryComponent(text) {
    const raw = new TextEncoder().encode(text);
    const bytes = new Uint8Array(raw.length);
    let size = 0;
    for (let i = 0; i < raw.length; ++i) {
      const byte = raw[i];
      if (byte === 0x2B) {
        bytes[size++] = 0x20;
      } else if (byte === 0x25) {
        const high = i + 2 < raw.length ? hexValue(raw[i + 1]) : -1;
        const low = high >= 0 ? hexValue(raw[i + 2]) : -1;
        if (low < 0) {
          return null;
        }
        bytes[size++] = high << 4 | low;
        i += 2;
      } else {
        bytes[size++] = byte;
      }
    }
    try {
      return new TextDecoder("utf-8", { fatal: true }).decode(bytes.subarray(0, size));
    } catch (e) {
      return null;
    }
  }

  // Bidirectional controls let a name such as "evil\u202Efdp.exe" read as "evilexe.pdf"; the
  // visitor decides whether to open the file by its name, so the name is shown in its real order.
  const BIDI_CONTROLS = /[\u061C\u200E\u200F\u202A-\u202E\u2066-\u2069]/g;

  // "f" is a URI component put through the query encoding once more, so after the query is
  // read it still needs one round of percent-decoding. A hand-edited link may hold a stray "%":
  // then the once-decoded text is the best name we have.
  function displayName(fields) {
    const raw = fields.get("f");
    if (raw === undefined) {
      return "";
    }
    let name;
    try {
      name = decodeURIComponent(raw);
    } catch (e) {
      name = raw;
    }
    return name.replace(BIDI_CONTROLS, "");
  }

  // The app reads "p" as URL-safe base64 with its padding; a link that lost part of it (cut off
  // in a chat, say) cannot resolve, and saying so here is kinder than a failure in the app.
  function hasPayload(fields) {
    const payload = fields.get("p");
    return payload !== undefined && payload.length > 0 && payload.length % 4 === 0 &&
      /^[A-Za-z0-9_-]+={0,2}$/.test(payload);
  }

  function show(element, visible) {
    element.hidden = !visible;
  }

  function start() {
    const languages = navigator.languages && navigator.languages.length
      ? navigator.languages : [navigator.language || "en"];
    const language = chooseLanguage(languages);
    const texts = TEXTS[language];
    document.documentElement.lang = language;
    for (const element of document.querySelectorAll("[data-text]")) {
      element.textContent = texts[element.dataset.text];
    }

    // The query exactly as it came, so that the app reads the same bytes the https form carried.
    const query = window.location.search.replace(/^\?/, "");
    const fields = readQuery(query);
    const complete = fields !== null && hasPayload(fields);
    const name = complete ? displayName(fields) : "";

    const item = document.getElementById("item");
    document.getElementById("item-name").textContent = name;
    show(item, name !== "");
    document.title = name !== "" ? name + " \u2013 " + texts.pageTitle : texts.pageTitle;

    const button = document.getElementById("open");
    const hint = document.getElementById("hint");
    if (!complete) {
      document.getElementById("title").textContent = texts.incompleteTitle;
      document.getElementById("lead").textContent = texts.incompleteLead;
      show(button, false);
      show(hint, false);
      return;
    }

    const appAddress = "orvelle://link/?" + query;
    button.href = appAddress;
    show(button, true);
    show(hint, true);

    // One try on arrival, once the page is on screen, so that a visitor without Orvelle still
    // reads what to do. Never repeated: a browser that asks first would otherwise nag.
    window.addEventListener("load", function () {
      window.location.href = appAddress;
    }, { once: true });
  }

  if (document.readyState === "loading") {
    document.addEventListener("DOMContentLoaded", start, { once: true });
  } else {
    start();
  }
})();
