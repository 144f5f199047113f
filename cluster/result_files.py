"""The five result files: their names, their staging folders and their move into place.

Every part and every joined result is written into a staging folder beside the result it belongs
to, `.linemate-cluster-JOB`, and only when all five results are complete are they moved to their
names; an earlier result under a name is moved aside first and removed with the staging folder.
"""

import os
from dataclasses import dataclass

import fsspec

# The five results in the order in which the summary counts them: marker, side, label.
RESULTS = [
    (".duplicate", 0, " duplicate = "),
    (".difference", 0, "difference = "),
    (".samevalue", 0, "same value = "),
    (".duplicate", 1, " duplicate = "),
    (".difference", 1, "difference = "),
]

JOIN_CHUNK = 16 << 20


@dataclass
class ResultFile:
    shown: str  # the name as the summary shows it, made from the arguments as typed
    url: str  # where it goes, a local path made absolute or a URL
    staging: str  # the staging folder beside it


def is_url(name):
    return "://" in name


def absolute(name):
    return name if is_url(name) else os.path.abspath(name)


def parent_of(url):
    return url.rsplit("/", 1)[0] if is_url(url) else os.path.dirname(url)


def file_name_of(name):
    return name.rsplit("/", 1)[-1]


def marked_file_name(name, marker):
    """The name with the marker put before the extension of its last component."""
    base = file_name_of(name)
    dot = base.rfind(".")
    if dot < 0:
        return name + marker
    cut = len(name) - len(base) + dot
    return name[:cut] + marker + name[cut:]


def plan_results(arguments, out, job):
    results = []
    for marker, side, _ in RESULTS:
        if out is None:
            shown = marked_file_name(arguments[side], marker)
        else:
            shown = out.rstrip("/") + "/" + marked_file_name(file_name_of(arguments[side]), marker)
        url = absolute(shown)
        results.append(ResultFile(shown, url, parent_of(url) + "/.linemate-cluster-" + job))
    return results


def part_url(result, index):
    return f"{result.staging}/{file_name_of(result.url)}.parts/part-{index:05d}"


def joined_url(result):
    return f"{result.staging}/{file_name_of(result.url)}"


def make_staging_folders(results):
    """Creates each staging folder; raises OSError naming the folder that cannot be written."""
    for staging in dict.fromkeys(result.staging for result in results):
        fs, path = fsspec.core.url_to_fs(staging)
        try:
            fs.makedirs(path, exist_ok=True)
            with fs.open(path + "/.probe", "wb"):
                pass
            fs.rm(path + "/.probe")
        except OSError as error:
            raise OSError(f"cannot write to the folder {parent_of(staging)}: {error}") from error


def remove_staging_folders(results):
    for staging in dict.fromkeys(result.staging for result in results):
        fs, path = fsspec.core.url_to_fs(staging)
        try:
            if fs.exists(path):
                fs.rm(path, recursive=True)
        except OSError:
            pass  # what is left is only staging; the results are as they were


def join_parts(part_urls, target_url):
    """Writes the parts one after the other into the target; a rerun rewrites it."""
    with fsspec.open(target_url, "wb") as target:
        for url in part_urls:
            with fsspec.open(url, "rb") as part:
                while chunk := part.read(JOIN_CHUNK):
                    target.write(chunk)


def put_in_place(result, as_parts):
    staged = joined_url(result) + (".parts" if as_parts else "")
    fs, staged_path = fsspec.core.url_to_fs(staged)
    final_path = fsspec.core.url_to_fs(result.url)[1]
    if fs.exists(final_path):
        aside_path = fsspec.core.url_to_fs(joined_url(result) + ".earlier")[1]
        fs.mv(final_path, aside_path, recursive=True)
    fs.mv(staged_path, final_path, recursive=True)
