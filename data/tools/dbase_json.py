#!/usr/bin/env python3
"""Turns the shared movie database's source list (title|year|director|genre|
minutes|country, one movie a line) into the card JSON that qltpack reads.

Usage: dbase_json.py IN.txt OUT.json
"""
import json
import sys


def main():
    cards = []
    with open(sys.argv[1], encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            line = line.strip()
            if not line or line.startswith("#"):
                continue
            parts = line.split("|")
            if len(parts) != 6:
                sys.exit(f"{sys.argv[1]}:{n}: expected 6 fields, got {len(parts)}")
            title, year, director, genre, minutes, country = parts
            cards.append({
                "nimi": title,
                "vuosi": year,
                "ohjaaja": director,
                "luokitus": genre,
                "kesto": f"{int(minutes)} min",
                "maa": country,
                "hae_kansi": False,
            })
    with open(sys.argv[2], "w", encoding="utf-8") as f:
        json.dump({"cards": cards}, f, ensure_ascii=False, indent=1)


if __name__ == "__main__":
    main()
