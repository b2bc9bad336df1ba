# fish completion for zelvor-cli. The package installs it as
# /usr/share/fish/vendor_completions.d/zelvor-cli.fish. A command or an option
# is one line here, with the words of the command table (cli/commands.cpp) or
# the option table (cli/options.cpp); tests/cli/cli_completion_test.cpp checks
# them against those tables.

# The archives of the folder that zelvor-cli would work in (the -C folders of
# the line, each entered from the one before), which name the slots of its fat.
function __zelvor_cli_archives
    set -l folder .
    set -l words (commandline -opc)
    set -l i 2
    while test $i -le (count $words)
        set -l word $words[$i]
        set i (math $i + 1)
        if test "$word" = --
            break
        else if test "$word" = -C
            set word $words[$i]
            set i (math $i + 1)
        else if string match -q -- '-C?*' $word
            set word (string sub -s 3 -- $word)
        else
            continue
        end
        string match -q -- '/*' $word; and set folder $word; or set folder $folder/$word
    end
    for file in $folder/*
        test -f $file; and string match -qri -- '\.big$' $file; and string replace -r -- '.*/' '' $file
    end
end

set -l commands plan check list which report inspect help
set -l no_command "not __fish_seen_subcommand_from $commands"

complete -c zelvor-cli -f
complete -c zelvor-cli -n $no_command -a plan -d 'what a run would do'
complete -c zelvor-cli -n $no_command -a check -d 'whether fifa.fat is what a run would write now'
complete -c zelvor-cli -n $no_command -a list -d 'the slots and records of a fat'
complete -c zelvor-cli -n $no_command -a which -d 'the keys of each name and the record that serves it'
complete -c zelvor-cli -n $no_command -a report -d 'one HTML page of the archives, their conflicts and fifa.fat'
complete -c zelvor-cli -n $no_command -a inspect -d 'each archive as a run reads it'
complete -c zelvor-cli -n $no_command -a help -d 'this help, or that of one command'
complete -c zelvor-cli -n '__fish_seen_subcommand_from inspect' -k -a '(__fish_complete_suffix .big | string match -rie -- \'\.big$|/$\')'
complete -c zelvor-cli -n '__fish_seen_subcommand_from help' -a "$commands"
complete -c zelvor-cli -n '__fish_seen_subcommand_from list' -k -a '(__fish_complete_suffix .fat | string match -rie -- \'\.fat$|/$\')'

complete -c zelvor-cli -s C -x -a '(__fish_complete_directories (commandline -ct))' -d 'work in DIR instead of the current folder'
complete -c zelvor-cli -l on-duplicate -x -a 'ask ok cancel' -d 'how to answer when a file is already in the fat'
complete -c zelvor-cli -l summary -d 'end with a summary of the run'
complete -c zelvor-cli -s q -l quiet -d 'show only errors, questions asked and the closing line'
complete -c zelvor-cli -l strict -d 'exit with status 4 when the fat was written but a warning was shown'
complete -c zelvor-cli -l json -d 'write every message and result as one JSON object a line'
complete -c zelvor-cli -l color -f -a 'auto always never' -d 'colour the Warning and Error captions'
complete -c zelvor-cli -l archive -x -a '(__zelvor_cli_archives)' -d 'list: only the records of an archive (a slot or a name)'
complete -c zelvor-cli -l name -x -d 'list: only the records whose names match a pattern'
complete -c zelvor-cli -s o -r -F -d 'report: write the page to FILE'
complete -c zelvor-cli -s h -l help -d 'show the help and exit'
complete -c zelvor-cli -l version -d 'show the version and exit'
