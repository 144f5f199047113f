// The SQL of doc/past-one-machine.md, run in DuckDB as that page says, must give linemate's five
// files byte for byte: on the example pair and on random pairs of lines made of the characters
// that readers and writers of SQL engines treat specially (quotes, backslashes, tabs, commas,
// spaces, empty lines), in both cases of letters.
//
//   node tests/sql_page_test.mjs PEERS LINEMATE PAGE EXAMPLES
//
// PEERS is the folder where `npm install --prefix PEERS @duckdb/node-api` installed DuckDB (the
// benchmark's, build/bench-peers), LINEMATE the program, PAGE the page, EXAMPLES the folder of
// a.txt and b.txt. Exits 1 when a file differs, 2 when the test cannot run.
import { createRequire } from "node:module";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { spawnSync } from "node:child_process";
import { tmpdir } from "node:os";
import path from "node:path";

const [peers, linemate, page, examples] = process.argv.slice(2);
if (!examples) {
  console.error("usage: node sql_page_test.mjs PEERS LINEMATE PAGE EXAMPLES");
  process.exit(2);
}
const { DuckDBInstance } = createRequire(path.resolve(peers) + "/")("@duckdb/node-api");

// The page's queries: in its first sql block each one follows a comment that names its file
// ("-- a.duplicate: ..."); the second block is the query for the surplus copies without EXCEPT ALL.
function pageQueries(text) {
  const blocks = [...text.matchAll(/```sql\n([\s\S]*?)```/g)].map((match) => match[1]);
  if (blocks.length < 2) throw new Error(`${page}: fewer than two sql blocks`);
  const queries = {};
  let name = null;
  for (const line of blocks[0].split("\n")) {
    const comment = line.match(/^-- ([ab]\.[a-z]+)/);
    if (comment) {
      name = comment[1];
      queries[name] = "";
    } else if (name && line.trim()) {
      queries[name] += line + "\n";
    }
  }
  const files = ["a.duplicate", "a.difference", "b.duplicate", "b.difference", "a.samevalue"];
  for (const file of files) {
    if (!queries[file]) throw new Error(`${page}: no query for ${file}`);
  }
  return { queries, rowNumber: blocks[1] };
}

// A rough generator of its own, seeded, so that every run tests the same pairs.
function seededRandom(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Lines of up to four characters from a small set, so that repeats and shared lines are common.
function randomPair(seed, lineEnd) {
  const random = seededRandom(seed);
  const characters = ["a", "A", "b", "B", "1", "9", " ", "\t", '"', "'", "\\", ",", ";", "é"];
  const line = () => {
    let text = "";
    for (let length = Math.floor(random() * 5); length > 0; --length) {
      text += characters[Math.floor(random() * characters.length)];
    }
    return text;
  };
  const shared = Array.from({ length: 30 }, line);
  const input = () =>
    Array.from({ length: 60 + Math.floor(random() * 60) }, () =>
      random() < 0.5 ? shared[Math.floor(random() * shared.length)] : line(),
    )
      .map((text) => text + lineEnd)
      .join("");
  return [input(), input()];
}

const quoted = (text) => "'" + text.replaceAll("'", "''") + "'";

// One row a line, every line one value: a delimiter and a quote that never occur, the reader's
// NULL for an empty line turned back into the empty line.
function load(table, file) {
  const head = readFileSync(file).subarray(0, 1 << 16).toString("latin1");
  const newLine = /\r\n/.test(head) ? "\\r\\n" : "\\n";
  return `CREATE TABLE ${table} AS SELECT coalesce(line, '') AS line FROM read_csv(${quoted(file)},
            columns = {'line': 'VARCHAR'}, header = false, auto_detect = false,
            delim = E'\\x01', quote = '', escape = '', new_line = '${newLine}')`;
}

const copiedTo = (query, file) =>
  `COPY (${query.trim().replace(/;$/, "")}) TO ${quoted(file)}
     (FORMAT csv, HEADER false, QUOTE '', DELIMITER E'\\x01', NEW_LINE E'\\r\\n')`;

async function comparePair(name, first, second, page) {
  const work = mkdtempSync(path.join(tmpdir(), "linemate-sql-"));
  try {
    writeFileSync(path.join(work, "a.txt"), first);
    writeFileSync(path.join(work, "b.txt"), second);
    const run = spawnSync(path.resolve(linemate), ["a.txt", "b.txt"], { cwd: work });
    if (run.status !== 0) throw new Error(`${name}: linemate exited with ${run.status}`);
    const instance = await DuckDBInstance.create(":memory:");
    const connection = await instance.connect();
    await connection.run(load("a", path.join(work, "a.txt")));
    await connection.run(load("b", path.join(work, "b.txt")));
    const outputs = Object.entries(page.queries);
    outputs.push(["a.duplicate", page.rowNumber]);
    let failures = 0;
    for (const [file, query] of outputs) {
      const written = path.join(work, `sql-${file}.txt`);
      await connection.run(copiedTo(query, written));
      const expected = readFileSync(path.join(work, `${file}.txt`));
      if (!readFileSync(written).equals(expected)) {
        console.error(`${name}: ${file} differs from linemate's\n  query: ${query.trim()}`);
        ++failures;
      }
    }
    connection.closeSync();
    return failures;
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
}

try {
  const queries = pageQueries(readFileSync(page, "utf8"));
  const pairs = [["examples", readFileSync(path.join(examples, "a.txt")),
                  readFileSync(path.join(examples, "b.txt"))]];
  for (let seed = 1; seed <= 8; ++seed) {
    pairs.push([`random pair ${seed}`, ...randomPair(seed, seed % 2 ? "\n" : "\r\n")]);
  }
  let failures = 0;
  for (const [name, first, second] of pairs) failures += await comparePair(name, first, second, queries);
  console.log(`SQL of ${page}: ${pairs.length} pairs, ${failures} files differ`);
  process.exit(failures ? 1 : 0);
} catch (error) {
  console.error(`sql_page_test: ${error.message}`);
  process.exit(2);
}
