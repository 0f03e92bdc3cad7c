#!/usr/bin/python3
"""Reads iCalendar files with python3-icalendar, a reader nobody here wrote,
and prints one JSON object per event, with its times in the forms the tests
compare:

  D:20270118                                  a whole day
  U:20270105T080000Z                          an instant in UTC
  Z:Africa/Lagos:20270115T173000=20270115T163000Z
                                              a clock time in a zone, and the
                                              instant it is there
  F:20270115T173000                           a floating clock time

Usage: read_ics.py FILE...  (exit 3 when python3-icalendar is missing)
"""
import datetime
import json
import sys

try:
    import icalendar
except ImportError:
    sys.exit(3)


def when(prop):
    if prop is None:
        return ""
    value = prop.dt
    if not isinstance(value, datetime.datetime):
        return "D:" + value.strftime("%Y%m%d")
    clock = value.strftime("%Y%m%dT%H%M%S")
    if value.tzinfo is None:
        return "F:" + clock
    utc = value.astimezone(datetime.timezone.utc).strftime("%Y%m%dT%H%M%SZ")
    tzid = prop.params.get("TZID")
    if not tzid:
        return "U:" + utc
    return "Z:%s:%s=%s" % (tzid, clock, utc)


def duration(prop):
    if prop is None:
        return ""
    return "PT%dS" % int(prop.dt.total_seconds())


def text(component, name):
    value = component.get(name)
    return "" if value is None else str(value)


for path in sys.argv[1:]:
    with open(path, "rb") as f:
        calendar = icalendar.Calendar.from_ical(f.read())
    for event in calendar.walk("VEVENT"):
        print(json.dumps({
            "file": path,
            "uid": text(event, "UID"),
            "summary": text(event, "SUMMARY"),
            "description": text(event, "DESCRIPTION"),
            "url": text(event, "URL"),
            "status": text(event, "STATUS"),
            "transp": text(event, "TRANSP"),
            "dtstart": when(event.get("DTSTART")),
            "dtend": when(event.get("DTEND")),
            "duration": duration(event.get("DURATION")),
            "dtstamp": when(event.get("DTSTAMP")),
        }, ensure_ascii=False))
