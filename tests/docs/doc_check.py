#!/usr/bin/env python3
"""Checks that the project's pages say what is true of the tree.

  doc_check.py paths ROOT          every file or folder the pages name exists, and every link
                                   within a page leads to one of its headings
  doc_check.py diagram ROOT        docs/layers.dot shows every engine module and top folder, and
                                   each arrow it draws between modules is a dependency the
                                   build has
  doc_check.py svg ROOT RENDERED   docs/layers.svg was rendered from docs/layers.dot as it is

Exit 0 when it holds, 1 with one line per fault, 77 (skipped) when there is nothing to compare.
"""
import os
import re
import subprocess
import sys

# docs/android.md is left out: it plans files the port will add.
PAGES = ["README.md", "docs/architecture.md"]
# Outside the top folders, a name with one of these endings is a source file named by its
# place under some folder (gl/batch.h under engine/render); anything else may be a built file,
# a scene-object path or a clip name.
SOURCE_ENDINGS = (".h", ".cpp", ".mjs", ".js", ".py", ".sh", ".cmake", ".dot", ".md")
# The name the recipes give the game they add, whose files do not exist.
EXAMPLE = re.compile(r"(^|/)toy(/|_|$)")
TOKEN = re.compile(r'(?<![\w./<>~$"\'-])([A-Za-z_][\w.-]*(?:/[\w.{},*<>-]+)+/?)')
LINK = re.compile(r"\]\(([^)#\s]+)\)")
ANCHOR = re.compile(r"\]\(#([^)\s]+)\)")
# A source file named without its folder (service.h); run-time files (window.txt) are not.
BARE = re.compile(r"(?<![\w/.<>{$-])([A-Za-z_][\w-]*(?:%s))(?![\w/])"
                  % "|".join(re.escape(e) for e in SOURCE_ENDINGS))


def tracked(root):
    out = subprocess.run(["git", "-C", root, "ls-files", "-co", "--exclude-standard"],
                         capture_output=True, text=True, check=True).stdout.split()
    files = set(out)
    folders = set()
    for f in files:
        parts = f.split("/")
        for i in range(1, len(parts)):
            folders.add("/".join(parts[:i]))
    return files, folders


def expand(token):
    """world2d.{h,cpp} names two files."""
    m = re.search(r"\{([^{}]*)\}", token)
    if not m:
        return [token]
    return [token[:m.start()] + part + token[m.end():] for part in m.group(1).split(",")]


def prose(text):
    """The page without its fenced blocks (trees and samples, whose names are relative)."""
    kept, fenced = [], False
    for n, line in enumerate(text.splitlines(), 1):
        if line.lstrip().startswith("```"):
            fenced = not fenced
            continue
        if not fenced:
            kept.append((n, line))
    return kept


def slug(heading):
    """The anchor a heading gets on the code host's page: lower case, spaces to hyphens, no
    punctuation but hyphens and underscores."""
    return re.sub(r"[^\w\- ]", "", heading.strip().lower()).replace(" ", "-")


def check_paths(root):
    files, folders = tracked(root)
    tops = {f.split("/")[0] for f in files if "/" in f}
    known = files | folders
    basenames = {f.split("/")[-1] for f in files}
    faults = []
    for page in PAGES:
        text = open(os.path.join(root, page), encoding="utf-8").read()
        anchors = {slug(line.lstrip("#")) for _, line in prose(text) if line.startswith("#")}
        for n, line in prose(text):
            for anchor in ANCHOR.findall(line):
                if anchor not in anchors:
                    faults.append(f"{page}:{n}: the link #{anchor} leads to no heading")
            for link in LINK.findall(line):
                if "://" in link or link.startswith("mailto:"):
                    continue
                target = os.path.normpath(os.path.join(os.path.dirname(page), link))
                if target not in known:
                    faults.append(f"{page}:{n}: the link {link} leads nowhere")
            for m in BARE.finditer(line):
                if m.group(1) not in basenames:
                    faults.append(f"{page}:{n}: no file {m.group(1)} in the tree")
            for m in TOKEN.finditer(line):
                token = m.group(1).rstrip(".,;:")
                if any(c in token for c in "<>*"):
                    continue
                for name in expand(token):
                    name = name.rstrip("/")
                    if EXAMPLE.search(name):
                        continue
                    if name.split("/")[0] in tops:
                        if name not in known:
                            faults.append(f"{page}:{n}: {name} does not exist")
                    elif name.endswith(SOURCE_ENDINGS):
                        if not any(k.endswith("/" + name) for k in known):
                            faults.append(f"{page}:{n}: no {name} under any folder")
    return faults


def dot_labels(dot_text):
    """node id -> label, for nodes with an explicit label."""
    labels = {}
    # A node statement starts a line or follows a semicolon or brace; an edge's label is not one.
    for m in re.finditer(r'(?:^|[;{])\s*(\w+)\s*\[label="((?:[^"\\]|\\.)*)"', dot_text, re.M):
        labels[m.group(1)] = m.group(2).replace('\\"', '"')
    return labels


def engine_deps(root):
    """engine_<module> -> the engine libraries it links, from the modules' CMakeLists.txt."""
    deps = {}
    for folder, _, names in os.walk(os.path.join(root, "engine")):
        if "CMakeLists.txt" not in names:
            continue
        text = open(os.path.join(folder, "CMakeLists.txt"), encoding="utf-8").read()
        for m in re.finditer(r"playbox_library\(\s*(engine_\w+)(.*?)\)", text, re.S):
            listed = m.group(2).split("DEPS", 1)[1] if "DEPS" in m.group(2) else ""
            deps[m.group(1)] = set(re.findall(r"engine_\w+", listed))
    return deps


def check_diagram(root):
    dot = open(os.path.join(root, "docs/layers.dot"), encoding="utf-8").read()
    labels = dot_labels(dot)
    firsts = {label.split("\\n")[0] for label in labels.values()}
    faults = []
    # An arrow between two engine modules must be a link the build makes.
    library = {node: "engine_" + label.split("\\n")[0].replace("/", "_")
               for node, label in labels.items()
               if os.path.isfile(os.path.join(root, "engine", label.split("\\n")[0], "CMakeLists.txt"))}
    deps = engine_deps(root)
    code = re.sub(r"//[^\n]*", "", dot)
    for a, b in re.findall(r"\b(\w+)\s*->\s*(\w+)\b", code):
        if a in library and b in library and library[b] not in deps.get(library[a], set()):
            faults.append(f"docs/layers.dot draws {library[a]} -> {library[b]}, "
                          f"which the build does not link")
    engine = os.path.join(root, "engine")
    for folder, _, names in os.walk(engine):
        if folder != engine and "CMakeLists.txt" in names:
            module = os.path.relpath(folder, engine)
            if module not in firsts:
                faults.append(f"docs/layers.dot shows no engine module {module}")
    # The folders whose libraries make up the program (tools, assets, tests and the like build
    # or check it).
    aside = {"engine", "tests", "bench", "fuzz", "tools", "assets", "docs", "web", "cmake"}
    for name in sorted(os.listdir(root)):
        if name in aside or name.startswith(".") or name == "build":
            continue
        if os.path.isfile(os.path.join(root, name, "CMakeLists.txt")) and name + "/" not in firsts:
            faults.append(f"docs/layers.dot shows no {name}/")
    return faults


def svg_content(svg):
    """What a renderer of any version keeps: the names of nodes and edges and every text."""
    titles = sorted(re.findall(r"<title>(.*?)</title>", svg))
    texts = sorted(re.findall(r"<text[^>]*>(.*?)</text>", svg))
    return titles, texts


def check_svg(root, rendered):
    if not os.path.isfile(rendered):
        print(f"skipped: {rendered} was not rendered (graphviz's dot is not installed)")
        sys.exit(77)
    fresh = svg_content(open(rendered, encoding="utf-8").read())
    committed = svg_content(open(os.path.join(root, "docs/layers.svg"), encoding="utf-8").read())
    if fresh == committed:
        return []
    faults = []
    for kind, a, b in (("node or edge", fresh[0], committed[0]), ("text", fresh[1], committed[1])):
        for item in sorted(set(a) - set(b)):
            faults.append(f"docs/layers.svg lacks the {kind} {item!r} of docs/layers.dot")
        for item in sorted(set(b) - set(a)):
            faults.append(f"docs/layers.svg has the {kind} {item!r}, which docs/layers.dot no longer draws")
    if not faults:
        faults.append("docs/layers.svg repeats a node, an edge or a text differently from docs/layers.dot")
    faults.append("render it again: cmake --build --preset dev --target docs_layers_update")
    return faults


def main():
    if len(sys.argv) < 3 or sys.argv[1] not in ("paths", "diagram", "svg"):
        print(__doc__)
        return 2
    what, root = sys.argv[1], sys.argv[2]
    if what == "paths":
        faults = check_paths(root)
    elif what == "diagram":
        faults = check_diagram(root)
    else:
        faults = check_svg(root, sys.argv[3])
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
