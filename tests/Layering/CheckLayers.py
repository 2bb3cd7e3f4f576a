#!/usr/bin/env python3
"""Checks the layering of the sources against the table in Layers.txt.

Fails on
  - a header outside the standard C and C++ library, the platform's own headers and the table's outside groups,
    included by the system's code (src/, include/, tools/);
  - an include against the layer order: a library including the headers of a library it does not use, directly
    or through the libraries it uses; and a CMake link between Fernmoor libraries that the table does not allow;
  - an include path into another library's src/: a target include directory of a CMakeLists.txt that points into
    the src/ of another directory, or an #include "../..." that reaches into another library.

Usage: CheckLayers.py <source root> [headers|order|paths ...]   (all three without a name)
"""

import fnmatch
import os
import re
import sys

STANDARD = set("""
algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts condition_variable
coroutine deque exception execution expected filesystem format forward_list fstream functional future
initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale map memory memory_resource
mutex new numbers numeric optional ostream queue random ranges ratio regex scoped_allocator semaphore set
shared_mutex source_location span sstream stack stdexcept stop_token streambuf string string_view syncstream
system_error thread tuple type_traits typeindex typeinfo unordered_map unordered_set utility valarray variant
vector version
cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg cstddef cstdint cstdio
cstdlib cstring ctime cuchar cwchar cwctype
assert.h ctype.h errno.h fenv.h float.h inttypes.h limits.h locale.h math.h setjmp.h signal.h stdarg.h stddef.h
stdint.h stdio.h stdlib.h string.h time.h uchar.h wchar.h wctype.h
""".split())

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


class Table:
    def __init__(self, path):
        self.order = []  # libraries, bottom first
        self.owns = {}
        self.uses = {}
        self.external = {}
        self.headers = {}  # header path -> library
        self.groups = {}  # outside group -> patterns
        self.errors = []
        for number, raw in enumerate(open(path, encoding="utf-8"), 1):
            line = raw.split("#", 1)[0].strip() if not raw.lstrip().startswith("#") else ""
            if not line:
                continue
            cells = [c.strip() for c in line.split("|")]
            first = cells[0].split()
            if first[0] == "headers":
                self.headers[first[1]] = cells[1]
            elif first[0] == "external":
                self.groups[first[1]] = cells[1].split()
            else:
                name = first[0]
                cells += [""] * (4 - len(cells))
                self.order.append(name)
                self.owns[name] = cells[1].split()
                self.uses[name] = cells[2].split()
                self.external[name] = cells[3].split()
                for used in self.uses[name]:
                    if used not in self.order[:-1]:
                        self.errors.append(
                            f"Layers.txt:{number}: {name} uses {used}, which is not a library listed above it")
        for header, library in self.headers.items():
            if library not in self.owns:
                self.errors.append(f"Layers.txt: header {header} names the unknown library {library}")
        self.closure = {}
        for name in self.order:
            reach = {name}
            for used in self.uses[name]:
                reach |= self.closure.get(used, {used})
            self.closure[name] = reach

    def owner(self, path):
        for name in self.order:
            for pattern in self.owns[name]:
                if fnmatch.fnmatchcase(path, pattern) or path == pattern:
                    return name
        return None


def source_files(root, top):
    for directory, dirs, files in os.walk(os.path.join(root, top)):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(directory, name), root)


def includes(root, path):
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
        for number, line in enumerate(text, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1), match.group(2)


def platform_headers(root):
    headers = {}
    platform = os.path.join(root, "platform")
    for family in sorted(os.listdir(platform)):
        public = os.path.join(platform, family, "include")
        if os.path.isdir(public):
            for name in os.listdir(public):
                headers[name] = f"platform/{family}/include/{name}"
    return headers


def header_owners(root, table):
    """Maps every header of include/ to its library."""
    by_stem = {}
    for top in ("src",):
        for path in source_files(root, top):
            if path.endswith((".cpp", ".cc", ".c")):
                parts = path.split("/")
                stem = os.path.splitext(parts[-1])[0]
                by_stem.setdefault((parts[1], stem), set()).add(table.owner(path))
    owners, problems = {}, []
    for path in source_files(root, "include"):
        if path in table.headers:
            owners[path] = table.headers[path]
            continue
        parts = path.split("/")  # include/Engine/<dir>/.../Name.h
        stem = os.path.splitext(parts[-1])[0]
        found = {o for o in by_stem.get((parts[2], stem), set()) if o}
        if len(found) == 1:
            owners[path] = found.pop()
        elif not found:
            owner = table.owner(path)
            if owner:
                owners[path] = owner
            else:
                problems.append(f"{path}: belongs to no library: give it a source of its own or a \"headers\" row")
        else:
            problems.append(f"{path}: sources of one name in several libraries: {sorted(found)}")
    return owners, problems


def check_includes(root, table, known):
    """Problems by check: "headers", "order" and "paths"."""
    problems = {"headers": [], "order": [], "paths": []}
    owners, unowned = header_owners(root, table)
    problems["order"] += unowned
    platform = platform_headers(root)
    for top in ("src", "include", "tools"):
        for path in source_files(root, top):
            if top == "tools" and table.owner(path) is None:
                continue  # tools outside the table follow their own rules
            library = owners.get(path) or table.owner(path)
            if library is None:
                problems["order"].append(f"{path}: belongs to no library of Layers.txt")
                continue
            allowed = table.closure[library]
            outside = set()
            for used in allowed:
                for group in table.external.get(used, []):
                    outside.update(table.groups.get(group, []))
            for number, kind, name in includes(root, path):
                where = f"{path}:{number}: #include {'<' if kind == '<' else chr(34)}{name}{'>' if kind == '<' else chr(34)}"
                if kind == '"':
                    local = os.path.normpath(os.path.join(os.path.dirname(path), name))
                    if os.path.exists(os.path.join(root, local)):
                        target = owners.get(local) or table.owner(local)
                        if name.startswith("..") and target != library:
                            problems["paths"].append(f"{where}: reaches into {target or 'another directory'} by a relative path")
                        elif target and target not in allowed:
                            problems["order"].append(f"{where}: {library} may not include {target}")
                        continue
                    project = os.path.join("include", name)
                    if not os.path.exists(os.path.join(root, project)) and os.path.exists(os.path.join(root, "src", name)):
                        project = os.path.join("src", name)  # an application's headers, by their folder
                    if os.path.exists(os.path.join(root, project)) or name == "Engine/Scene/Scene.pb.h":
                        target = owners.get(project) or table.headers.get(project) or table.owner(project)
                        if target is None:
                            problems["order"].append(f"{where}: the header belongs to no library")
                        elif target not in allowed:
                            problems["order"].append(f"{where}: {library} ({layer(table, library)}) may not include "
                                            f"{target} ({layer(table, target)})")
                        continue
                    if top == "tools" and name.endswith(".pb.h"):
                        continue  # generated next to the tool
                if name in STANDARD:
                    continue
                if name in platform:
                    target = table.owner(platform[name])
                    if target not in allowed:
                        problems["order"].append(f"{where}: {library} does not use {target}, whose header this is")
                    continue
                if any(fnmatch.fnmatchcase(name, pattern) for pattern in outside):
                    continue
                if (path, name) in known:
                    continue
                problems["headers"].append(f"{where}: not a standard, platform or listed outside header of {library}")
    return problems


def layer(table, name):
    return f"row {table.order.index(name) + 1}"


def cmake_files(root):
    for directory, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d != "build")
        if "CMakeLists.txt" in files:
            yield os.path.relpath(os.path.join(directory, "CMakeLists.txt"), root)


def commands(text, name):
    """The argument texts of every call of the CMake command `name`."""
    for match in re.finditer(r"(?<!function\()\b" + name + r"\s*\(", text):
        depth, start = 1, match.end()
        at = start
        while at < len(text) and depth:
            depth += {"(": 1, ")": -1}.get(text[at], 0)
            at += 1
        yield text[start:at - 1], text.count("\n", 0, match.start()) + 1


def strip_comments(text):
    return "\n".join(re.sub(r"(^|\s)#.*$", "", line) for line in text.split("\n"))


def check_cmake(root, table, known_paths):
    """Problems by check: "order" (links) and "paths" (include directories)."""
    problems = {"order": [], "paths": []}
    aliases, links = {}, {}
    for path in cmake_files(root):
        text = strip_comments(open(os.path.join(root, path), encoding="utf-8").read())
        here = os.path.dirname(path)
        for arguments, number in commands(text, "target_include_directories") :
            for word in arguments.replace('"', " ").split()[1:]:
                if word in ("PUBLIC", "PRIVATE", "INTERFACE", "SYSTEM", "BEFORE", "AFTER") or "BINARY_DIR" in word:
                    continue
                resolved = word
                for variable in ("${PROJECT_SOURCE_DIR}", "${CMAKE_SOURCE_DIR}"):
                    resolved = resolved.replace(variable, ".")
                for variable in ("${CMAKE_CURRENT_SOURCE_DIR}", "${CMAKE_CURRENT_LIST_DIR}"):
                    resolved = resolved.replace(variable, here or ".")
                if "$" in resolved:
                    continue
                if not resolved.startswith(".") and not os.path.isabs(resolved) and resolved.split("/")[0] != here.split("/")[0]:
                    resolved = os.path.join(here, resolved)
                resolved = os.path.normpath(resolved)
                parts = resolved.split("/")
                if "src" not in parts or resolved == "src":
                    continue  # the engine's source root, where applications keep their headers by folder
                at = parts.index("src")
                # The library directory reached: <dir>/src of a platform family or tool, src/<Subsystem> of the engine.
                owner_dir = "/".join(parts[:at]) if at else "/".join(parts[:2])
                if owner_dir == here or (here + "/").startswith(owner_dir + "/"):
                    continue
                if (path, resolved) in known_paths:
                    continue
                problems["paths"].append(f"{path}:{number}: include path {word} reaches into {owner_dir}/src")
        for arguments, number in commands(text, "add_library"):
            words = arguments.split()
            if len(words) >= 3 and words[0].startswith("Fernmoor::") and words[1] == "ALIAS":
                aliases[words[2]] = words[0][len("Fernmoor::"):]
        for arguments, number in commands(text, "fernmoor_graphics_library"):
            words = arguments.split()
            aliases["fernmoor_graphics_" + words[0]] = words[1]
            links.setdefault("fernmoor_graphics_" + words[0], []).extend(
                (w[len("Fernmoor::"):], f"{path}:{number}") for w in words[2:] if w.startswith("Fernmoor::"))
        for arguments, number in commands(text, "target_link_libraries"):
            words = arguments.split()
            links.setdefault(words[0], []).extend((w[len("Fernmoor::"):], f"{path}:{number}")
                                                  for w in words[1:] if w.startswith("Fernmoor::"))
    for target, linked in links.items():
        library = aliases.get(target)
        if library not in table.closure:
            continue
        for used, where in linked:
            if used in table.closure and used not in table.closure[library]:
                problems["order"].append(f"{where}: {library} links {used}, which it does not use in Layers.txt")
    for library in table.order:
        if not library.startswith("Platform") and library not in aliases.values() and table.owns[library]:
            if library != "ScenePackBuilder":
                problems["order"].append(f"Layers.txt: {library} is not a Fernmoor library of the build")
    return problems


# Includes that are known to break the rules, while they are being mended elsewhere: file, header.
KNOWN_INCLUDES = set()
# Include paths into another directory's src/, known while they are being mended: CMakeLists.txt, resolved path.
KNOWN_INCLUDE_PATHS = set()


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../.."))
    checks = sys.argv[2:] or ["headers", "order", "paths"]
    table = Table(os.path.join(root, "tests/Layering/Layers.txt"))
    found = {"headers": [], "order": list(table.errors), "paths": []}
    for part in (check_includes(root, table, KNOWN_INCLUDES), check_cmake(root, table, KNOWN_INCLUDE_PATHS)):
        for check, problems in part.items():
            found[check] += problems
    total = 0
    for check in checks:
        for problem in found[check]:
            print(f"{check}: {problem}")
        total += len(found[check])
    print(f"{total} layering problem(s) of {' '.join(checks)} in {len(table.order)} libraries")
    return 1 if total else 0


if __name__ == "__main__":
    sys.exit(main())
