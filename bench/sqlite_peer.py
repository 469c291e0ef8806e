#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The look-up a user would write with SQLite: the same horses and starts as the racing
# database, in an indexed SQLite database, and each name piped in answered with the
# horse's latest seven starts, one line each.
#   sqlite_peer.py build DB STARTS.tsv   writes DB from the exported starts
#   sqlite_peer.py lookup DB             answers the names on standard input
import sqlite3
import sys


def build(db_path, tsv_path):
    db = sqlite3.connect(db_path)
    db.executescript("""
        DROP TABLE IF EXISTS horse; DROP TABLE IF EXISTS start;
        CREATE TABLE horse (number INTEGER PRIMARY KEY, name TEXT NOT NULL);
        CREATE TABLE start (horse INTEGER, day INTEGER, track TEXT, race INTEGER,
                            distance INTEGER, surface INTEGER, finish INTEGER,
                            margin INTEGER, figure INTEGER, par INTEGER, jockey TEXT,
                            class TEXT);
    """)
    horses = {}
    rows = []
    with open(tsv_path, encoding="latin-1") as f:
        for line in f:
            p = line.rstrip("\n").split("\t")
            horses[int(p[0])] = p[1]
            rows.append((int(p[0]), int(p[2]), p[3], int(p[4]), int(p[5]), int(p[6]),
                         int(p[7]), int(p[8]), int(p[9]), int(p[10]), p[11], p[12]))
    db.executemany("INSERT INTO horse VALUES (?, ?)", horses.items())
    db.executemany("INSERT INTO start VALUES (?,?,?,?,?,?,?,?,?,?,?,?)", rows)
    db.executescript("""
        CREATE UNIQUE INDEX horse_name ON horse(name);
        CREATE INDEX start_horse_day ON start(horse, day DESC);
    """)
    db.commit()
    db.close()


def lookup(db_path):
    db = sqlite3.connect(db_path)
    out = []
    find = "SELECT number FROM horse WHERE name = ?"
    starts = ("SELECT day, track, race, distance, surface, finish, margin, figure, par, jockey, class "
              "FROM start WHERE horse = ? ORDER BY day DESC LIMIT 7")
    for line in sys.stdin:
        name = line.strip().upper()
        if not name:
            break
        row = db.execute(find, (name,)).fetchone()
        if row is None:
            out.append(name + " is not in the index\n")
            continue
        out.append(name + "\n")
        for s in db.execute(starts, (row[0],)):
            out.append("%5d %-3s %2d %5d %d %2d %3d %3d %3d %-16s %s\n" % s)
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    if sys.argv[1] == "build":
        build(sys.argv[2], sys.argv[3])
    else:
        lookup(sys.argv[2])
