"""How each file manager turns its entry's command and a selection into a program's arguments,
written from the format's documented rules, so that an entry is checked the way it is run."""
import re


def unescape_key_file_string(value):
    """A desktop entry's (and GKeyFile's) string value: \\s \\n \\t \\r \\\\ are escapes."""
    out, i = [], 0
    escapes = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}
    while i < len(value):
        if value[i] == "\\":
            if i + 1 >= len(value) or value[i + 1] not in escapes:
                raise ValueError(f"invalid escape in {value!r}")
            out.append(escapes[value[i + 1]])
            i += 2
        else:
            out.append(value[i])
            i += 1
    return "".join(out)


# Characters that the freedesktop Desktop Entry format only allows inside a quoted argument.
_RESERVED = set("\t\n\"'\\><~|&;$*?#()`")


def _split_desktop_exec(command):
    args, i, n = [], 0, len(command)
    while i < n:
        if command[i] == " ":
            i += 1
            continue
        if command[i] == '"':
            i += 1
            current = []
            while True:
                if i >= n:
                    raise ValueError(f"unterminated quote in {command!r}")
                c = command[i]
                if c == "\\":
                    if i + 1 < n and command[i + 1] in '"`$\\':
                        current.append(command[i + 1])
                        i += 2
                        continue
                    raise ValueError(f"backslash before an ordinary character in {command!r}")
                if c == '"':
                    i += 1
                    break
                if c == "%":
                    raise ValueError(f"a field code inside a quoted argument in {command!r}")
                current.append(c)
                i += 1
            if i < n and command[i] != " ":
                raise ValueError(f"a quoted argument runs into the next in {command!r}")
            args.append(("".join(current), True))
        else:
            j = i
            while j < n and command[j] != " ":
                if command[j] in _RESERVED:
                    raise ValueError(f"reserved character {command[j]!r} outside quotes in {command!r}")
                j += 1
            args.append((command[i:j], False))
            i = j
    return args


def expand_desktop_exec(value, files=(), uris=()):
    """Exec of a desktop entry (KIO's service menus follow the same rules): %F and %U become one
    argument per file or URI, %f and %u the first one, %% a percent sign."""
    argv = []
    for arg, quoted in _split_desktop_exec(unescape_key_file_string(value)):
        if quoted:
            argv.append(arg)
        elif arg == "%F":
            argv.extend(files)
        elif arg == "%U":
            argv.extend(uris)
        elif arg in ("%f", "%u"):
            chosen = files if arg == "%f" else uris
            argv.extend(list(chosen)[:1])
        else:
            if re.search(r"%[^%]", arg.replace("%%", "")):
                raise ValueError(f"unsupported field code in {arg!r}")
            argv.append(arg.replace("%%", "%"))
    return argv


def g_shell_parse_argv(line):
    """GLib's command-line splitting: shell quoting and backslashes, no expansion of any kind."""
    args, current, i, n = [], None, 0, len(line)
    while i < n:
        c = line[i]
        if c in " \t\n":
            if current is not None:
                args.append(current)
                current = None
            i += 1
            continue
        if current is None and c == "#":
            while i < n and line[i] != "\n":
                i += 1
            continue
        if current is None:
            current = ""
        if c == "\\":
            if i + 1 < n:
                if line[i + 1] != "\n":
                    current += line[i + 1]
                i += 2
            else:
                current += "\\"
                i += 1
        elif c == "'":
            end = line.find("'", i + 1)
            if end < 0:
                raise ValueError(f"unterminated single quote in {line!r}")
            current += line[i + 1:end]
            i = end + 1
        elif c == '"':
            i += 1
            while True:
                if i >= n:
                    raise ValueError(f"unterminated double quote in {line!r}")
                d = line[i]
                if d == '"':
                    i += 1
                    break
                if d == "\\" and i + 1 < n and line[i + 1] in '$`"\\\n':
                    if line[i + 1] != "\n":
                        current += line[i + 1]
                    i += 2
                    continue
                current += d
                i += 1
        else:
            current += c
            i += 1
    if current is not None:
        args.append(current)
    if not args:
        raise ValueError("empty command line")
    return args


def expand_nemo_exec(value, files, quote):
    """A Nemo action (5.4 and later): each path of %F is escaped for, and wrapped in, the quotes
    its Quote key names, the paths joined by blanks, and the line split by g_spawn_command_line_async."""
    command = unescape_key_file_string(value)
    if quote == "double":
        quoted = ['"' + re.sub(r'([\\"$`])', r"\\\1", path) + '"' for path in files]
    elif quote == "single":
        quoted = ["'" + path.replace("'", "'\\''") + "'" for path in files]
    else:
        raise ValueError(f"Quote={quote!r} leaves blanks and quotes in names to the command line")
    if command.count("%F") != 1:
        raise ValueError(f"expected one %F in {command!r}")
    # Nemo goes on looking for codes after what it inserted, never inside it.
    return g_shell_parse_argv(command.replace("%F", " ".join(quoted)))


def g_shell_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def expand_thunar_command(command, files):
    """A Thunar custom action: %F becomes each path through g_shell_quote, joined by blanks, %%
    a percent sign; the command line then runs under /bin/sh -c. Returns that shell's argv."""
    out, i = [], 0
    while i < len(command):
        c = command[i]
        if c == "%" and i + 1 < len(command):
            code = command[i + 1]
            if code == "F":
                out.append(" ".join(g_shell_quote(path) for path in files))
            elif code == "%":
                out.append("%")
            else:
                raise ValueError(f"unexpected code %{code} in {command!r}")
            i += 2
        else:
            out.append(c)
            i += 1
    return ["/bin/sh", "-c", "".join(out)]
