#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# The chart import a user would write with SQLite: each chart file read with
# ElementTree, its races, starters, horses and people put into an indexed SQLite
# database in one transaction, committed with SQLite's own syncs (its defaults).
#   chart_sqlite_peer.py DB PATH...   PATH a chart file or a folder of *.xml files
import os
import sqlite3
import sys
import xml.etree.ElementTree as ET


def text(node, name, default=""):
    found = node.find(name)
    return found.text.strip() if found is not None and found.text else default


def number(node, name):
    try:
        return float(text(node, name, "0"))
    except ValueError:
        return 0.0


def person(db, people, node, role):
    p = node.find(role)
    if p is None:
        return None
    key = text(p, "KEY") or " ".join(text(p, part) for part in ("LAST_NAME", "FIRST_NAME", "MIDDLE_NAME"))
    found = people.get((role, key))
    if found is None:
        name = " ".join(filter(None, (text(p, part) for part in ("LAST_NAME", "FIRST_NAME", "MIDDLE_NAME", "SUFFIX"))))
        found = db.execute("INSERT INTO person (role, key, name) VALUES (?, ?, ?)", (role, key, name.upper())).lastrowid
        people[(role, key)] = found
    return found


def load(db, path, horses, people):
    chart = ET.parse(path).getroot()
    date = chart.get("RACE_DATE")
    track = text(chart.find("TRACK"), "CODE")
    for race in chart.iter("RACE"):
        race_id = db.execute(
            "INSERT OR IGNORE INTO race (day, track, number, type, purse, distance, unit, surface, "
            "condition, class_rating, win_time, pace1, pace2, pace_final) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?)",
            (date, track, int(race.get("NUMBER")), text(race, "TYPE"), number(race, "PURSE"), number(race, "DISTANCE"),
             text(race, "DIST_UNIT"), text(race, "SURFACE"), text(race, "TRK_COND"), number(race, "CLASS_RATING"),
             number(race, "WIN_TIME"), number(race, "PACE_CALL1"), number(race, "PACE_CALL2"),
             number(race, "PACE_FINAL"))).lastrowid
        for entry in race.iter("ENTRY"):
            name = text(entry, "NAME").upper()
            horse = horses.get(name)
            if horse is None:
                sex = entry.find("SEX")
                horse = db.execute("INSERT INTO horse (name, sex) VALUES (?, ?)",
                                   (name, text(sex, "CODE") if sex is not None else "")).lastrowid
                horses[name] = horse
            calls = {c.get("WHICH"): (text(c, "POSITION"), text(c, "LENGTHS")) for c in entry.iter("POINT_OF_CALL")}
            final = calls.get("FINAL", ("", ""))
            db.execute(
                "INSERT INTO starter (race, horse, age, claim_price, finish, lengths, speed_rating, jockey, trainer) "
                "VALUES (?,?,?,?,?,?,?,?,?)",
                (race_id, horse, number(entry, "AGE"), number(entry, "CLAIM_PRICE"), number(entry, "OFFICIAL_FIN"),
                 final[1], number(entry, "SPEED_RATING"), person(db, people, entry, "JOCKEY"),
                 person(db, people, entry, "TRAINER")))


def main():
    db = sqlite3.connect(sys.argv[1])
    db.executescript("""
        CREATE TABLE IF NOT EXISTS race (id INTEGER PRIMARY KEY, day TEXT, track TEXT, number INTEGER,
            type TEXT, purse REAL, distance REAL, unit TEXT, surface TEXT, condition TEXT,
            class_rating REAL, win_time REAL, pace1 REAL, pace2 REAL, pace_final REAL);
        CREATE TABLE IF NOT EXISTS horse (id INTEGER PRIMARY KEY, name TEXT, sex TEXT);
        CREATE TABLE IF NOT EXISTS person (id INTEGER PRIMARY KEY, role TEXT, key TEXT, name TEXT);
        CREATE TABLE IF NOT EXISTS starter (race INTEGER, horse INTEGER, age REAL, claim_price REAL,
            finish REAL, lengths TEXT, speed_rating REAL, jockey INTEGER, trainer INTEGER);
        CREATE UNIQUE INDEX IF NOT EXISTS race_key ON race(day, track, number);
        CREATE UNIQUE INDEX IF NOT EXISTS horse_name ON horse(name);
        CREATE UNIQUE INDEX IF NOT EXISTS person_key ON person(role, key);
        CREATE INDEX IF NOT EXISTS person_name ON person(name);
        CREATE INDEX IF NOT EXISTS starter_horse ON starter(horse, race);
        CREATE INDEX IF NOT EXISTS starter_jockey ON starter(jockey);
        CREATE INDEX IF NOT EXISTS starter_trainer ON starter(trainer);
    """)
    horses = dict((name, n) for n, name in db.execute("SELECT id, name FROM horse"))
    people = dict(((role, key), n) for n, role, key in db.execute("SELECT id, role, key FROM person"))
    files = []
    for path in sys.argv[2:]:
        if os.path.isdir(path):
            files += sorted(os.path.join(path, f) for f in os.listdir(path) if f.endswith(".xml"))
        else:
            files.append(path)
    with db:
        for path in files:
            load(db, path, horses, people)
    db.close()


if __name__ == "__main__":
    main()
