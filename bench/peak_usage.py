#!/usr/bin/env python3
"""Runs one command and appends its peak use of memory and of temporary disk space to a log.

    peak_usage.py LOG TEMP -- COMMAND [ARG...]

Appends one JSON line to LOG: the exit code, the largest resident set of any one process of the
command (wait4's ru_maxrss, as /usr/bin/time -v gives it), and from samples every 0.2 s: the largest
sum of the resident sets of the command and all its descendants (a pipeline runs many processes at
once), the most space the files in the folder TEMP took, and how far the used space of TEMP's
file system rose above its level at the start. Exits with the command's exit code, so that
hyperfine, which runs this wrapper, sees the command fail.

The files in TEMP are counted twice over so that every program is measured alike: the files that
stand in the folder (GNU sort's runs, DuckDB's spill files), and the files that a process holds open
after unlinking them (linemate removes its runs' names as soon as it creates them, so only
/proc/PID/fd still finds them). Each file counts once, by its allocated blocks, as du counts them.
The rise of the file system's used space also sees those files, but it includes the result files
being written and whatever else on the machine writes to that disk, so it is only a cross-check.
"""
import json
import os
import subprocess
import sys
import threading

INTERVAL = 0.2


def process_tree(root):
    """The pid root and all its descendants that still run."""
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat", "rb") as f:
                stat = f.read()
        except OSError:
            continue
        # The command name, in parentheses, may hold spaces: the fields after it are fixed.
        parent = int(stat[stat.rindex(b")") + 2 :].split()[1])
        children.setdefault(parent, []).append(int(name))
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def resident_bytes(pid):
    try:
        with open(f"/proc/{pid}/statm") as f:
            return int(f.read().split()[1]) * os.sysconf("SC_PAGE_SIZE")
    except OSError:
        return 0


def named_temp_files(temp, seen):
    total = 0
    for folder, _, files in os.walk(temp):
        for name in files:
            try:
                st = os.lstat(os.path.join(folder, name))
            except OSError:
                continue
            if (st.st_dev, st.st_ino) not in seen:
                seen.add((st.st_dev, st.st_ino))
                total += st.st_blocks * 512
    return total


def unlinked_temp_files(tree, temp, seen):
    total = 0
    for pid in tree:
        try:
            fds = os.listdir(f"/proc/{pid}/fd")
        except OSError:
            continue
        for fd in fds:
            link = f"/proc/{pid}/fd/{fd}"
            try:
                target = os.readlink(link)
                if not (target.startswith(temp + "/") and target.endswith(" (deleted)")):
                    continue
                st = os.stat(link)
            except OSError:
                continue
            if (st.st_dev, st.st_ino) not in seen:
                seen.add((st.st_dev, st.st_ino))
                total += st.st_blocks * 512
    return total


def used_bytes(path):
    st = os.statvfs(path)
    return (st.f_blocks - st.f_bfree) * st.f_frsize


def sample(root, temp, peaks, done):
    start = used_bytes(temp)
    while True:
        tree = process_tree(root)
        seen = set()
        files = named_temp_files(temp, seen) + unlinked_temp_files(tree, temp, seen)
        peaks["tree_rss"] = max(peaks["tree_rss"], sum(resident_bytes(pid) for pid in tree))
        peaks["temp"] = max(peaks["temp"], files)
        peaks["disk_rise"] = max(peaks["disk_rise"], used_bytes(temp) - start)
        if done.wait(INTERVAL):
            return


def main():
    if len(sys.argv) < 5 or sys.argv[3] != "--":
        sys.exit("usage: peak_usage.py LOG TEMP -- COMMAND [ARG...]")
    log, temp, command = sys.argv[1], os.path.realpath(sys.argv[2]), sys.argv[4:]
    child = subprocess.Popen(command)
    peaks = {"tree_rss": 0, "temp": 0, "disk_rise": 0}
    done = threading.Event()
    sampler = threading.Thread(target=sample, args=(child.pid, temp, peaks, done))
    sampler.start()
    # wait4 on this one child: its ru_maxrss is the largest of it and its waited-for descendants.
    _, status, usage = os.wait4(child.pid, 0)
    child.returncode = os.waitstatus_to_exitcode(status)
    done.set()
    sampler.join()
    record = {"exit": child.returncode, "max_rss": usage.ru_maxrss * 1024, **peaks}
    with open(log, "a") as f:
        f.write(json.dumps(record) + "\n")
    sys.exit(child.returncode if child.returncode >= 0 else 128 - child.returncode)


if __name__ == "__main__":
    main()
