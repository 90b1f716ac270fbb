# Replaces the folder TO with a copy of the corpus in FROM (cmake -P). The
# copy keeps every file's time: a compact tree file older than its tree file
# would be taken for stale.
file(REMOVE_RECURSE ${TO})
file(COPY ${FROM}/ DESTINATION ${TO})
