# Sourced by the page's scripts from web/: installs the locked dependencies when they are missing
# or older than package-lock.json, then holds a shared lock on node_modules while the caller reads
# it. Several build folders may do this at once: one lock guards node_modules while it is installed.
exec 9>"${TMPDIR:-/tmp}/quorath-page-install.lock"
flock 9
if [[ ! -f node_modules/.package-lock.json || package-lock.json -nt node_modules/.package-lock.json ]]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
flock -s 9
