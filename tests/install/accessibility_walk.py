#!/usr/bin/python3
"""Walks the accessibility tree of the running program over AT-SPI and prints each focusable
object that has no role or no name, one a line, as "window: role 'name' (path)". Exits 1 when the
program is not on the bus, 0 otherwise; the caller decides on what is printed."""
import sys
import time

import pyatspi

APPLICATION = sys.argv[1] if len(sys.argv) > 1 else "zarnovel"
NAMELESS_ROLES = {pyatspi.ROLE_INVALID, pyatspi.ROLE_UNKNOWN}


def application():
    for _ in range(100):
        desktop = pyatspi.Registry.getDesktop(0)
        for index in range(desktop.childCount):
            app = desktop.getChildAtIndex(index)
            if app is not None and app.name.startswith(APPLICATION):
                return app
        time.sleep(0.1)
    return None


def walk(node, path, found):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is None:
            continue
        where = path + [child.getRoleName() + ":" + (child.name or "?")]
        states = child.getState()
        if states.contains(pyatspi.STATE_FOCUSABLE):
            found.append((child, where))
        walk(child, where, found)


def main():
    app = application()
    if app is None:
        print("the program is not on the accessibility bus", file=sys.stderr)
        return 1
    found = []
    walk(app, [], found)
    print("focusable objects: %d" % len(found), file=sys.stderr)
    for node, where in found:
        if node.getRole() in NAMELESS_ROLES or not node.name.strip():
            print("%s: %s '%s' (%s)" % (where[0], node.getRoleName(), node.name, " / ".join(where)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
