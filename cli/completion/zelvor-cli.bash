# bash completion for zelvor-cli                           -*- shell-script -*-
# The package installs it as /usr/share/bash-completion/completions/zelvor-cli.
# A command or an option is one word in `commands` or `options` (and, when it
# takes an argument, one line in a case below), as the command table
# (cli/commands.cpp) and the option table (cli/options.cpp) have them;
# tests/cli/cli_completion_test.cpp checks them against those tables.

# The folder that zelvor-cli would work in: the -C folders of the line, each
# entered from the one before.
_zelvor_cli_folder() {
    local i word folder=.
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == -- ]]; then
            break
        elif [[ $word == -C ]]; then
            ((i++))
            word=${COMP_WORDS[i]}
        elif [[ $word == -C?* ]]; then
            word=${word#-C}
        else
            continue
        fi
        [[ $word == \~ || $word == \~/* ]] && word=$HOME${word#\~}
        if [[ $word == /* ]]; then folder=$word; else folder=$folder/$word; fi
    done
    printf '%s\n' "$folder"
}

_zelvor_cli() {
    local commands="plan check list which report inspect help"
    local options="-C --on-duplicate= --summary -q --quiet --strict --json --color= --archive= --name= -o -h --help --version"
    local cur=${COMP_WORDS[COMP_CWORD]} prev='' option=''
    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}
    COMPREPLY=()

    # The value of an option written OPTION=VALUE: '=' is a word of its own
    # where COMP_WORDBREAKS holds it (as by default), otherwise part of the word.
    if [[ $cur == = ]]; then
        option=$prev cur=
    elif [[ $prev == = ]] && ((COMP_CWORD > 1)); then
        option=${COMP_WORDS[COMP_CWORD - 2]}
    elif [[ $cur == --*=* ]]; then
        option=${cur%%=*} cur=${cur#*=}
    elif [[ $prev == -C || $prev == -o || $prev == --on-duplicate || $prev == --archive ||
        $prev == --name ]]; then
        option=$prev  # an option whose value may be the next word
    fi
    case $option in
        -C) mapfile -t COMPREPLY < <(compgen -d -- "$cur") && compopt -o filenames 2>/dev/null ;;
        --on-duplicate) mapfile -t COMPREPLY < <(compgen -W "ask ok cancel" -- "$cur") ;;
        --color) mapfile -t COMPREPLY < <(compgen -W "auto always never" -- "$cur") ;;
        -o) mapfile -t COMPREPLY < <(compgen -f -- "$cur") && compopt -o filenames 2>/dev/null ;;
        --archive)  # the archives of the folder, which name the slots of its fat
            local folder name
            folder=$(_zelvor_cli_folder)
            for name in "$folder"/*.[Bb][Ii][Gg]; do
                name=${name##*/}
                [[ -f $folder/$name && $name == "$cur"* ]] && COMPREPLY+=("$name")
            done
            compopt -o filenames 2>/dev/null  # quoted as a shell needs: !mod.big
            ;;
        --name) ;;  # a pattern
    esac
    [[ -n $option ]] && return

    # The command, if one is given: the first word that is neither an option
    # nor an option's value.
    local i word command=
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ $word == = ]]; then
            ((i++))  # = and the value after it
        elif [[ $word == -C || $word == -o || ($word == --on-duplicate || $word == --archive ||
            $word == --name) && ${COMP_WORDS[i + 1]} != = ]]; then
            ((i++))  # the value is the next word
        elif [[ $word != -* ]]; then
            command=$word
            break
        fi
    done

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
    elif [[ -z $command ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur")
    else
        case $command in
            list)  # a fat file, or a folder that holds one
                mapfile -t COMPREPLY < <(compgen -d -- "$cur"; compgen -f -X '!*.[Ff][Aa][Tt]' -- "$cur")
                compopt -o filenames 2>/dev/null
                ;;
            inspect)  # archives, or folders that hold them
                mapfile -t COMPREPLY < <(compgen -d -- "$cur"; compgen -f -X '!*.[Bb][Ii][Gg]' -- "$cur")
                compopt -o filenames 2>/dev/null
                ;;
            help) mapfile -t COMPREPLY < <(compgen -W "$commands" -- "$cur") ;;
        esac
    fi
    return 0
}
complete -F _zelvor_cli zelvor-cli
