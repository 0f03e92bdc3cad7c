#!/usr/bin/python3
"""Reads a program's accessibility tree from outside, as a screen reader does.

    check_tree.py [--expect-fault REGEX] -- PROGRAM ARGS...

Starts PROGRAM with Qt's accessibility bridge on. At each of its stops (lines
"stop NAME", "focusable ROLE NAME"..., "end" on its standard output) it reads
the program's tree over the accessibility bus with pyatspi, checks it, and
writes a line on the program's standard input to let it go on. Each fault is
told once, on the first stop that shows it. Exits 1 when a fault was found
(with --expect-fault: 0 only when a fault matching REGEX was found).

Run it on a session bus of its own, under a virtual display:
    xvfb-run -a dbus-run-session -- check_tree.py -- ...
"""

import argparse
import os
import re
import subprocess
import sys
import time

import pyatspi

R = pyatspi

# Roles a control that takes the keyboard or can be pressed may have.
CONTROL_ROLES = {
    R.ROLE_PUSH_BUTTON, R.ROLE_TOGGLE_BUTTON, R.ROLE_CHECK_BOX, R.ROLE_RADIO_BUTTON,
    R.ROLE_COMBO_BOX, R.ROLE_TEXT, R.ROLE_ENTRY, R.ROLE_PASSWORD_TEXT, R.ROLE_LIST_ITEM,
    R.ROLE_LINK, R.ROLE_PAGE_TAB, R.ROLE_SPIN_BUTTON, R.ROLE_SLIDER, R.ROLE_MENU_ITEM,
    R.ROLE_CHECK_MENU_ITEM, R.ROLE_RADIO_MENU_ITEM, R.ROLE_TABLE_CELL,
}
# Containers that take the focus for the rows or pages they hold.
CONTAINER_ROLES = {R.ROLE_LIST, R.ROLE_LIST_BOX, R.ROLE_TABLE, R.ROLE_TREE, R.ROLE_TREE_TABLE,
                   R.ROLE_PAGE_TAB_LIST, R.ROLE_SCROLL_PANE, R.ROLE_DIALOG}
# Text that takes the focus so that it can be selected or its links followed.
READABLE_ROLES = {R.ROLE_LABEL, R.ROLE_STATIC}
TEXT_FIELD_ROLES = {R.ROLE_TEXT, R.ROLE_ENTRY, R.ROLE_PASSWORD_TEXT, R.ROLE_SPIN_BUTTON}
# An icon font's glyph names ("chevron_left", "videocam") read out as if they were words.
GLYPH = re.compile(r"[a-z]+(_[a-z]+)+|videocam|notifications|school|quiz|inbox|refresh|search|close|"
                   r"undo|lock|timer|send|upload|dashboard|groups|history|badge|devices|logout|login|"
                   r"insights|cancel|block|help|apartment|business|sensors|checklist|visibility|"
                   r"receipt_long|description|report")
LIST_ROLES = {R.ROLE_LIST, R.ROLE_LIST_BOX}
# Rows read from a long list at each stop: the ones in view and a few beyond.
ROWS_READ = 40

# What Qt's roles are called in the program's own list of focusable controls
# (QAccessible::Role values), to match them with the tree.
QT_ROLE_NAMES = {
    0x0C: "menu item", 0x18: "table", 0x1D: "cell", 0x1E: "link", 0x21: "list", 0x22: "list item",
    0x25: "page tab", 0x2A: "text", 0x2B: "push button", 0x2C: "check box", 0x2D: "radio button",
    0x2E: "combo box", 0x33: "slider", 0x34: "spin button", 0x39: "button menu", 0x3C: "page tab list",
}


class Node:
    __slots__ = ("acc", "role", "role_name", "name", "description", "states", "rect",
                 "parent", "index", "path")

    def __init__(self, acc, parent, index):
        self.acc = acc
        self.parent = parent
        self.index = index
        self.role = acc.getRole()
        self.role_name = acc.getRoleName()
        self.name = " ".join((acc.name or "").split())
        self.description = " ".join((acc.description or "").split())
        self.states = acc.getState()
        try:
            e = acc.queryComponent().getExtents(R.DESKTOP_COORDS)
            self.rect = (e.x, e.y, e.width, e.height)
        except NotImplementedError:
            self.rect = None
        label = self.name or self.role_name
        self.path = (parent.path + " > " if parent else "") + label

    def has(self, state):
        return self.states.contains(state)

    def showing(self):
        return self.has(R.STATE_SHOWING)

    def __str__(self):
        text = self.role_name
        if self.name:
            text += ' "%s"' % self.name
        return text


def _intersection(a, b):
    if a is None:
        return b
    if b is None:
        return a
    x, y = max(a[0], b[0]), max(a[1], b[1])
    right, bottom = min(a[0] + a[2], b[0] + b[2]), min(a[1] + a[3], b[1] + b[3])
    return (x, y, max(0, right - x), max(0, bottom - y))


def _empty(rect):
    return rect is not None and (rect[2] <= 0 or rect[3] <= 0)


class Checker:
    def __init__(self):
        self.faults = []
        self.seen = set()
        self.stops = 0
        self.nodes_read = 0
        self.scrolled_out = 0  # showing, though scrolled out of a page's view

    def fault(self, stop, rule, node, detail=""):
        key = (rule, node.role_name, node.name, detail)
        if key in self.seen:
            return
        self.seen.add(key)
        line = "%s: %s: %s%s   [%s]" % (stop, rule, node, (" " + detail) if detail else "", node.path)
        self.faults.append(line)
        print("FAULT " + line, flush=True)

    # Reads the showing part of the tree under `acc`, with the clip rectangle of
    # the ancestors, into `out`.
    def read(self, acc, parent, index, clip, out, window=None):
        try:
            node = Node(acc, parent, index)
        except Exception:  # the object went away while being read
            return
        self.nodes_read += 1
        if window is None:
            window = node.rect
        if not node.showing():
            out.append((node, clip, window, False))
            return
        out.append((node, clip, window, True))
        inner = _intersection(clip, node.rect) if node.rect and not _empty(node.rect) else clip
        count = acc.childCount
        if node.role in LIST_ROLES or node.role in (R.ROLE_TABLE, R.ROLE_TREE):
            count = min(count, ROWS_READ)
        for i in range(count):
            try:
                child = acc.getChildAtIndex(i)
            except Exception:
                continue
            if child is not None:
                self.read(child, node, i, inner, out, window)

    def check(self, stop, app, controls, errors, rows=()):
        self.stops += 1
        started = time.time()
        out = []
        for i in range(app.childCount):
            window = app.getChildAtIndex(i)
            if window is not None:
                self.read(window, None, i, None, out)
        shown = []
        out_of_sight = set()
        for node, clip, window, showing in out:
            if not showing:
                continue
            if node.parent is not None and id(node.parent) in out_of_sight:
                out_of_sight.add(id(node))  # told for its container already
                continue
            if node.rect and not _empty(node.rect):
                if (window and _empty(_intersection(window, node.rect))) or \
                        (clip is not None and _empty(_intersection(clip, node.rect))):
                    out_of_sight.add(id(node))
                    self.scrolled_out += 1
                    continue
            shown.append(node)
        # The program's scrolling areas take the focus for their pages and are no
        # controls of their own: an unnamed filler is one unless the program
        # lists an unnamed plain widget among its controls.
        self.plain_unnamed = any(role == 0x0A and not name for _, role, _, name in controls)
        for node in shown:
            self.check_node(stop, node)
        self.check_lists(stop, shown)
        self.check_coverage(stop, [n for n, _, _, _ in out], controls)
        self.check_errors(stop, shown, errors)
        self.check_rows(stop, [n for n, _, _, _ in out], rows)
        return time.time() - started

    def check_node(self, stop, node):
        role = node.role
        focusable = node.has(R.STATE_FOCUSABLE)
        if role in READABLE_ROLES and GLYPH.fullmatch(node.name):
            self.fault(stop, "an icon's glyph read out as text", node)
        if focusable and role in READABLE_ROLES:
            if not node.name:
                self.fault(stop, "a control without a name", node)
            return
        if focusable and role in LIST_ROLES and not node.name:
            self.fault(stop, "a list without a name", node)
        is_control = role in CONTROL_ROLES
        if focusable and not is_control and role not in CONTAINER_ROLES:
            # A scrolling area takes the focus for its page; it holds a scroll bar.
            if node.role == R.ROLE_FILLER and not node.name and not self.plain_unnamed:
                return
            if not self._is_scroll_area(node):
                self.fault(stop, "a control with a role that does not fit it", node)
            return
        if not (is_control or (focusable and role not in CONTAINER_ROLES)):
            return
        if role == R.ROLE_TABLE_CELL:
            return
        if role in TEXT_FIELD_ROLES:
            self.check_field(stop, node)
        elif not node.name:
            self.fault(stop, "a control without a name", node)
        elif re.fullmatch(r"[a-z]+(_[a-z]+)+|[a-z]+", node.name) and role == R.ROLE_PUSH_BUTTON:
            # An icon's ligature ("chevron_left") says nothing to a listener.
            self.fault(stop, "a button named by its icon's glyph", node)

    # A scrolling area takes the focus for the page it holds; Qt gives it no role
    # of its own, only its scroll bars (beside the page, or in a holder).
    def _is_scroll_area(self, node, depth=2):
        try:
            for i in range(node.acc.childCount):
                child = node.acc.getChildAtIndex(i)
                if child is None:
                    continue
                if child.getRole() == R.ROLE_SCROLL_BAR:
                    return True
                if depth > 1 and child.getRole() == R.ROLE_FILLER and child.childCount <= 2:
                    if self._is_scroll_area(Node(child, node, i), depth - 1):
                        return True
        except Exception:
            pass
        return False

    def check_field(self, stop, node):
        labels = []
        try:
            for relation in node.acc.getRelationSet():
                if relation.getRelationType() == R.RELATION_LABELLED_BY:
                    for i in range(relation.getNTargets()):
                        target = relation.getTarget(i)
                        if target is not None and (target.name or "").strip():
                            labels.append(target.name.strip())
        except Exception:
            pass
        if not node.name and not labels:
            self.fault(stop, "a text field without a label", node)
            return
        visible = self._visible_label(node)
        if visible and visible not in labels and node.name != visible and not node.name.startswith(visible):
            self.fault(stop, "a text field not labelled by the label beside it", node,
                       '(the label says "%s")' % visible)

    def _siblings(self, node):
        parent = node.acc.parent
        if parent is None:
            return []
        siblings = []
        for i in range(parent.childCount):
            child = parent.getChildAtIndex(i)
            if child is not None:
                siblings.append(child)
        return siblings

    # The label shown just before a field in the same group (the form's row).
    def _visible_label(self, node):
        siblings = self._siblings(node)
        for i, child in enumerate(siblings):
            if child == node.acc:
                for before in reversed(siblings[:i]):
                    if before.getRole() == R.ROLE_LABEL and before.getState().contains(R.STATE_SHOWING):
                        return (before.name or "").strip()
                    if before.getRole() not in (R.ROLE_LABEL, R.ROLE_FILLER, R.ROLE_PANEL):
                        return None
                return None
        return None

    def _described_by(self, node):
        texts = []
        try:
            for relation in node.acc.getRelationSet():
                if relation.getRelationType() in (R.RELATION_DESCRIBED_BY, R.RELATION_DETAILS,
                                                  R.RELATION_ERROR_MESSAGE):
                    for i in range(relation.getNTargets()):
                        target = relation.getTarget(i)
                        if target is not None:
                            texts.append(target.name or "")
        except Exception:
            pass
        return texts

    def check_lists(self, stop, shown):
        for node in shown:
            if node.role not in LIST_ROLES:
                continue
            rows = [n for n in shown if n.parent is node]
            for row in rows:
                if row.role != R.ROLE_LIST_ITEM:
                    self.fault(stop, "a row of a list that is not a list item", row)
                    continue
                if not row.name:
                    self.fault(stop, "a list item without a name", row)
                if not self._position_known(row):
                    self.fault(stop, "a list item whose position is not known", row)

    def _position_known(self, row):
        try:
            attrs = dict(a.split(":", 1) for a in row.acc.getAttributes() if ":" in a)
            if "posinset" in attrs and "setsize" in attrs:
                return True
        except Exception:
            pass
        # Qt gives a list's rows as the cells of a one-column table.
        try:
            return row.acc.getIndexInParent() == row.index
        except Exception:
            return False

    # Every control the program says takes the focus is in the tree, showing,
    # with the state the program gives it; a button that cannot be pressed now
    # is not "enabled".
    def check_coverage(self, stop, read, controls):
        by_name = {}
        for node in read:
            by_name.setdefault(node.name, []).append(node)
        for kind, role, state, name in controls:
            if not name:
                continue  # told as a control without a name, or a list read by its rows
            label = _Named(QT_ROLE_NAMES.get(role, "role %d" % role), name)
            if kind == "disabled":
                nodes = [n for n in by_name.get(name, []) if n.role in CONTROL_ROLES]
                if not nodes:
                    self.fault(stop, "a button that cannot be pressed now is missing from the tree", label)
                elif all(n.has(R.STATE_ENABLED) for n in nodes):
                    self.fault(stop, "a button that cannot be pressed now is reported enabled", label)
                continue
            nodes = [n for n in by_name.get(name, []) if n.has(R.STATE_FOCUSABLE)]
            if not nodes:
                self.fault(stop, "a control that takes the focus is missing from the tree", label)
                continue
            wanted = {"checked": (R.STATE_CHECKED, True), "unchecked": (R.STATE_CHECKED, False),
                      "selected": (R.STATE_SELECTED, True), "unselected": (R.STATE_SELECTED, False)}
            if state in wanted:
                bit, value = wanted[state]
                if not any(n.has(bit) == value for n in nodes):
                    self.fault(stop, "a control whose %s state is not told" % state, label)

    # The rows the program lists are list items named by their titles, the lines
    # under a title in the item's description.
    def check_rows(self, stop, read, rows):
        items = {}
        for node in read:
            if node.role == R.ROLE_LIST_ITEM:
                items.setdefault(node.name, []).append(node)
        for title, lines in rows:
            label = _Named("list item", title)
            if title not in items:
                self.fault(stop, "a row of a long list is not a list item named by its title", label)
                continue
            if not any(all(line in node.description for line in lines) for node in items[title]):
                self.fault(stop, "a row's lines under its title are not its description", label,
                           "(%s)" % "; ".join(lines))

    # Each error shown under a field reaches a field: in its description, or a
    # relation to the error line.
    def check_errors(self, stop, shown, errors):
        fields = [n for n in shown if n.role in TEXT_FIELD_ROLES or n.role == R.ROLE_COMBO_BOX]
        for error in errors:
            if not any(error in n.description or any(error in t for t in self._described_by(n))
                       for n in fields):
                self.fault(stop, "a field's error does not reach the field", _Named("error", error))


class _Named:
    def __init__(self, role_name, name):
        self.role_name, self.name, self.path = role_name, name, "(from the program)"

    def __str__(self):
        return '%s "%s"' % (self.role_name, self.name)


def dump(acc, depth=0):
    try:
        states = acc.getState()
        if depth > 0 and not states.contains(R.STATE_SHOWING):
            return
        flags = [name for name, bit in (("focusable", R.STATE_FOCUSABLE), ("checked", R.STATE_CHECKED),
                                        ("selected", R.STATE_SELECTED), ("disabled", None))
                 if (bit is not None and states.contains(bit)) or
                 (bit is None and not states.contains(R.STATE_ENABLED))]
        print("DUMP %s%s %r desc=%r %s" % ("  " * depth, acc.getRoleName(), acc.name, acc.description,
                                          " ".join(flags)))
        count = acc.childCount
        for i in range(min(count, 12)):
            child = acc.getChildAtIndex(i)
            if child is not None:
                dump(child, depth + 1)
    except Exception as e:
        print("DUMP %s(gone: %s)" % ("  " * depth, e))


def find_app(pid, wait=20.0):
    deadline = time.time() + wait
    while time.time() < deadline:
        desktop = R.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == pid:
                    return app
            except Exception:
                pass
        time.sleep(0.1)
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--expect-fault", help="pass only when a fault matching this is found")
    parser.add_argument("--dump", action="append", default=[],
                        help="print the tree read at this stop (for looking, not checking)")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
    began = time.time()
    program = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True)
    checker = Checker()
    app = None
    reading = 0.0
    stop, focusables, errors, rows = None, [], [], []
    for line in program.stdout:
        line = line.rstrip("\n")
        if line.startswith("stop "):
            stop, focusables, errors, rows = line[5:], [], [], []
        elif line.startswith(("focusable ", "disabled ")) and stop is not None:
            kind, role, state, name = (line.split(" ", 3) + [""])[:4]
            focusables.append((kind, int(role), state, name.strip()))
        elif line.startswith("row ") and stop is not None:
            title, _, lines = line[4:].partition("\t")
            rows.append((title.strip(), [l.strip() for l in lines.split("\t") if l.strip()]))
        elif line.startswith("field-error ") and stop is not None:
            errors.append(line[12:].strip())
        elif line == "end" and stop is not None:
            if app is None:
                app = find_app(program.pid)
                if app is None:
                    print("check_tree: the program never appeared on the accessibility bus", file=sys.stderr)
                    program.kill()
                    return 2
            reading += checker.check(stop, app, focusables, errors, rows)
            if stop in args.dump:
                dump(app)
            program.stdin.write("go\n")
            program.stdin.flush()
            stop = None
        else:
            print(line, flush=True)
    code = program.wait()
    print("check_tree: %d stops, %d objects read, %.1f s reading the tree, %.1f s in all"
          % (checker.stops, checker.nodes_read, reading, time.time() - began))
    # Qt 6.4 reports every widget of a scrolling page as showing, in view or not
    # (its widgets never set the "offscreen" state): counted, not failed.
    print("check_tree: %d objects reported showing while scrolled out of their page's view"
          % checker.scrolled_out)
    if checker.stops == 0:
        print("check_tree: the program made no stop", file=sys.stderr)
        return 2
    if args.expect_fault:
        matched = [f for f in checker.faults if re.search(args.expect_fault, f)]
        print("check_tree: %d faults match %r" % (len(matched), args.expect_fault))
        return 0 if matched else 1
    if code != 0:
        print("check_tree: the program ended with %d" % code, file=sys.stderr)
        return 1
    print("check_tree: %d faults" % len(checker.faults))
    return 1 if checker.faults else 0


if __name__ == "__main__":
    sys.exit(main())
