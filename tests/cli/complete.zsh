# zsh -f complete.zsh FOLDER LINE...: completes each LINE in an interactive zsh
# (on a pseudo-terminal of its own) whose completions include those in FOLDER,
# and prints "== LINE" and then the matches offered, one a line.
zmodload zsh/zpty
local hits=$(mktemp) out step=0
zpty shell 'PS1="PROMPT-READY> " zsh -f -i'
# Input that arrives before the shell reads a line may be dropped with the
# terminal's settings, so nothing is sent before its prompt is there.
zpty -r shell out '*PROMPT-READY> *'
# Runs `command` and waits until the shell is back at its prompt: the quotes
# keep the echoed command from matching.
run() {
    ((++step))
    zpty -w shell "$1; print -r SYNC-$step'-'DONE"
    zpty -r shell out "*SYNC-$step-DONE*PROMPT-READY> *"
}
run "fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D"
# Every match that a completion function adds is also written to the file.
run "compadd() { local -a added; builtin compadd -O added \"\$@\"; print -rl -- \$added >>${(q)hits}; builtin compadd \"\$@\"; }"
for line in "${@:2}"; do
    print -r -- "== $line" >>$hits
    zpty -w -n shell "$line"$'\t'
    zpty -w -n shell $'\C-e\C-u'
    run :
done
zpty -d shell
cat $hits
rm -f $hits
