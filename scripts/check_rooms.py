#!/usr/bin/env python3
"""Refuses an include that reaches a room the including room does not link.

Usage: check_rooms.py ROOMS_MAP SOURCE_ROOT

ROOMS_MAP is written by CMake (cmake/rooms.cmake): one line a room, its name,
its folders (comma-separated) and the rooms it links (comma-separated). A file
belongs to the room with the longest folder that contains it; an include of a
project file belongs to the room of that file. An include of a room other than
its own and its listed rooms is reported with file and line, and the check fails.
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def read_map(path):
    rooms = {}
    folders = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if not parts:
                continue
            name = parts[0]
            dirs = parts[1].split(",") if len(parts) > 1 and parts[1] else []
            links = set(parts[2].split(",")) if len(parts) > 2 and parts[2] else set()
            rooms[name] = links
            folders += [(d.rstrip("/") + "/", name) for d in dirs]
    folders.sort(key=lambda f: len(f[0]), reverse=True)
    return rooms, folders


def room_of(path, folders):
    for folder, name in folders:
        if path.startswith(folder):
            return name
    return None


def main():
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        return 64
    rooms, folders = read_map(sys.argv[1])
    root = sys.argv[2]
    faults = 0
    checked = 0
    for folder, room in folders:
        for dirpath, _, names in os.walk(os.path.join(root, folder)):
            for name in sorted(names):
                if not name.endswith((".h", ".hpp", ".cpp")):
                    continue
                full = os.path.join(dirpath, name)
                rel = os.path.relpath(full, root)
                if room_of(rel, folders) != room:
                    continue  # a deeper folder's room walks it
                checked += 1
                with open(full, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = room_of(m.group(1), folders)
                        if target is None or target == room or target in rooms[room]:
                            continue
                        print(f"{rel}:{number}: room '{room}' includes \"{m.group(1)}\" of room '{target}', "
                              f"which it does not link (it links: {', '.join(sorted(rooms[room])) or 'nothing'})")
                        faults += 1
    if checked == 0:
        print("check_rooms: no file found under the rooms' folders", file=sys.stderr)
        return 1
    print(f"check_rooms: {checked} files in {len(rooms)} rooms, {faults} includes out of place")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
