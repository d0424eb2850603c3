#!/usr/bin/python3
# SPDX-License-Identifier: Apache-2.0
"""Reads and drives the running composer through the accessibility bus
(AT-SPI), as a screen reader does. For the end-to-end tests.

Usage: atspi_reader.py APPLICATION COMMAND [ARGUMENT]
  pages        the page tabs of the tab list "Pages", one a line, the
               selected one marked with "* ", the others with "  "
  pick N       presses page tab N (from 1), as a screen reader picks it
  text NAME    the text of the text field named NAME
Waits up to 30 seconds for the application and the element; exits 1 with
a message when they do not come.
"""
import sys
import time

import pyatspi


def application(name):
    for _ in range(150):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is not None and app.name == name:
                return app
        time.sleep(0.2)
    sys.exit("no application named %r on the accessibility bus" % name)


def element(app, role, name):
    def wanted(node):
        return node is not None and node.getRole() == role and node.name == name

    for _ in range(150):
        found = pyatspi.findDescendant(app, wanted, True)
        if found is not None:
            return found
        time.sleep(0.2)
    sys.exit("no element of role %s named %r" % (role, name))


def page_tabs(app):
    tab_list = element(app, pyatspi.ROLE_PAGE_TAB_LIST, "Pages")
    return [tab for tab in tab_list if tab is not None and tab.getRole() == pyatspi.ROLE_PAGE_TAB]


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    app = application(sys.argv[1])
    command = sys.argv[2]
    if command == "pages":
        for tab in page_tabs(app):
            selected = tab.getState().contains(pyatspi.STATE_SELECTED)
            print(("* " if selected else "  ") + tab.name)
    elif command == "pick":
        tab = page_tabs(app)[int(sys.argv[3]) - 1]
        action = tab.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        if "Press" not in names:
            sys.exit("page tab %r has no press action, only %r" % (tab.name, names))
        action.doAction(names.index("Press"))
    elif command == "text":
        field = element(app, pyatspi.ROLE_TEXT, sys.argv[3])
        print(field.queryText().getText(0, -1))
    else:
        sys.exit(__doc__)


if __name__ == "__main__":
    main()
