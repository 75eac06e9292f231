"""Resource ids as setup's header defines them (resources/setup/setup_ids.h and the
headers it includes), so the artwork and its checks use the numbers the code uses."""
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SETUP_IDS = os.path.join(ROOT, 'resources', 'setup', 'setup_ids.h')


def read(path=SETUP_IDS):
    """{name: number} of every '#define NAME number' in the header and its includes."""
    ids = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            include = re.match(r'\s*#include\s+"([^"]+)"', line)
            if include:
                ids.update(read(os.path.join(ROOT, include.group(1))))
                continue
            define = re.match(r'\s*#define\s+(\w+)\s+(\d+)\b', line)
            if define:
                ids[define.group(1)] = int(define.group(2))
    return ids
